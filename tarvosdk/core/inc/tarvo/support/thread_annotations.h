// Thread-safety annotations for clang's -Wthread-safety analysis.
//
// They state which mutex guards a member and which locks a function needs,
// takes or gives back; clang checks them at compile time, other compilers
// ignore them. tarvo/support/mutex.h is the annotated mutex they go with.
#pragma once

#if defined(__clang__)
#define TARVO_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define TARVO_THREAD_ANNOTATION(x)
#endif

#define TARVO_CAPABILITY(x) TARVO_THREAD_ANNOTATION(capability(x))
#define TARVO_SCOPED_CAPABILITY TARVO_THREAD_ANNOTATION(scoped_lockable)
#define TARVO_GUARDED_BY(x) TARVO_THREAD_ANNOTATION(guarded_by(x))
#define TARVO_PT_GUARDED_BY(x) TARVO_THREAD_ANNOTATION(pt_guarded_by(x))
#define TARVO_REQUIRES(...) TARVO_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define TARVO_EXCLUDES(...) TARVO_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define TARVO_ACQUIRE(...) TARVO_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define TARVO_RELEASE(...) TARVO_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TARVO_TRY_ACQUIRE(...) TARVO_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define TARVO_RETURN_CAPABILITY(x) TARVO_THREAD_ANNOTATION(lock_returned(x))
#define TARVO_NO_THREAD_SAFETY_ANALYSIS TARVO_THREAD_ANNOTATION(no_thread_safety_analysis)
