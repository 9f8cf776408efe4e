// The units of the host tests' fake deliverable: "camera" behaves towards
// the host like an ANPR unit (takes a live source from the media server,
// alarms from the alarm producer, logs alarms, publishes each frame list as
// a track report), "relay" like a track consumer that republishes what it
// receives, and "hub" is a node that creates relays ("hub~relay").
#pragma once

#include "tarvo/unit_like.h"

namespace plenar_host_fake {

Tarvo::unit_like* Camera__Create(const char* name, const char* conf);
Tarvo::unit_like* Relay__Create(const char* name, const char* conf);
Tarvo::unit_like* Hub__Create(const char* name, const char* conf);

} // namespace plenar_host_fake
