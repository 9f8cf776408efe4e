// The faces of a vehicle, painted in the metres of vehicle_pose.h: the
// same rectangles (windscreen, seats, plate) place the paint and the ground
// truth.
#include "vehicle_textures.h"

#include "vehicle_pose.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace plenar_scenes {

namespace {

// Fronts and rears are painted at this density, so a car front of 1.8 × 1.5 m becomes 540 × 450
// pixels.
constexpr double kFacePixelsPerMetre = 300;
// Sides use a coarser density, so a car side of 4.5 × 1.5 m becomes 360 × 120 pixels.
constexpr double kSidePixelsPerMetre = 80;

// OpenCV scalars in blue, green, red order, like the body colours.
const cv::Scalar kGlass(70, 58, 50);
const cv::Scalar kRubber(25, 25, 25);
const cv::Scalar kChrome(200, 200, 196);
const cv::Scalar kHeadlight(235, 245, 250);
const cv::Scalar kTaillight(30, 30, 200);

// An occupied seat draws one skin and one shirt from these, in that order.
constexpr unsigned char kSkins[][3] = {{150, 180, 225}, {110, 145, 195}, {70, 100, 140}, {45, 65, 95}};
constexpr unsigned char kShirts[][3] = {{40, 40, 40}, {200, 200, 200}, {150, 80, 40}, {40, 40, 160},
                                        {60, 130, 60}, {30, 90, 170}, {120, 120, 120}};

cv::Scalar Shade(const body_colour& c, double factor)
{
    // Scales each channel by the factor and caps it at 255, so a factor above 1, as for the roof,
    // brightens without wrapping: 235 × 1.06 gives 249.1.
    return {std::min(255.0, c.bgr[0] * factor), std::min(255.0, c.bgr[1] * factor), std::min(255.0, c.bgr[2] * factor)};
}

cv::Scalar Pick(const unsigned char (&c)[3])
{
    return {static_cast<double>(c[0]), static_cast<double>(c[1]), static_cast<double>(c[2])};
}

cv::Rect Px(const cv::Rect2d& r, double ppm)
{
    // Rounds each edge to the nearest pixel and keeps width and height at least 1. A zero-height
    // rectangle therefore still paints a one-pixel strip; for example, 0.56 m at 300 becomes 168
    // pixels.
    return {static_cast<int>(std::lround(r.x * ppm)), static_cast<int>(std::lround(r.y * ppm)),
            std::max(1, static_cast<int>(std::lround(r.width * ppm))),
            std::max(1, static_cast<int>(std::lround(r.height * ppm)))};
}

std::string Upper(std::string text)
{
    // Casting to unsigned char first keeps toupper within its defined input range for bytes above
    // 127.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A person in a seat seen through the windscreen: head, torso and, when
// belted, the strap from the outer shoulder across to the inner hip.
void PaintOccupant(cv::Mat& image, const cv::Rect& place, const seat& who, bool driver, scene_random& random)
{
    // The seat back shows whether or not anyone sits there.
    const cv::Rect back(place.x + place.width / 6, place.y, place.width * 2 / 3, place.height);
    // The seat back is two thirds of the place's width, centred, and the headrest drawn next is
    // two fifths wide across the top sixth.
    cv::rectangle(image, back, cv::Scalar(45, 45, 48), cv::FILLED);
    cv::rectangle(image, cv::Rect(place.x + place.width * 3 / 10, place.y, place.width * 2 / 5, place.height / 6),
                  cv::Scalar(55, 55, 58), cv::FILLED);
    // An empty seat makes no random draws, so who is seated changes every draw made after it.
    if (!who.occupied)
        return;
    const cv::Scalar skin = Pick(kSkins[random.below(std::size(kSkins))]);
    const cv::Scalar shirt = Pick(kShirts[random.below(std::size(kShirts))]);
    const int cx = place.x + place.width / 2;
    // The radius never drops below 2 pixels, however small the place.
    const int headR = std::max(2, place.width / 7);
    const int headY = place.y + place.height / 6 + headR / 2;
    // The torso runs from just under the head down to the place's bottom edge, filling three
    // quarters of the width.
    const cv::Rect torso(place.x + place.width / 8, headY + headR + place.height / 20, place.width * 3 / 4,
                         place.y + place.height - (headY + headR + place.height / 20));
    cv::rectangle(image, torso, shirt, cv::FILLED);
    // The upper half of an ellipse, from 180 to 360 degrees, rounds the shoulders on top of the
    // torso.
    cv::ellipse(image, cv::Point(cx, torso.y), cv::Size(torso.width / 2, torso.width / 5), 0, 180, 360, shirt,
                cv::FILLED, cv::LINE_AA);
    cv::circle(image, cv::Point(cx, headY), headR, skin, cv::FILLED, cv::LINE_AA);
    if (who.belted) {
        // The driver sits on the viewer's right: his outer shoulder is on the
        // right of the picture.
        const int outer = driver ? torso.x + torso.width * 9 / 10 : torso.x + torso.width / 10;
        const int inner = driver ? torso.x + torso.width / 8 : torso.x + torso.width * 7 / 8;
        // A shirt whose mean channel is below 90 gets a light strap, and any other gets a dark
        // one, so the strap stays visible.
        const double shirtLight = (shirt[0] + shirt[1] + shirt[2]) / 3;
        const cv::Scalar strap = shirtLight < 90 ? cv::Scalar(150, 150, 150) : cv::Scalar(30, 30, 30);
        cv::line(image, cv::Point(outer, torso.y), cv::Point(inner, torso.y + torso.height - 1), strap,
                 std::max(2, place.width / 10), cv::LINE_AA);
    }
}

void PaintBadge(cv::Mat& image, const cv::Point& centre, const std::string& text, double ppm)
{
    // Allows 6 cm per character, clamped between 0.2 and 0.55 m, with a height of 7.5 cm. Five
    // letters give 0.3 m, which is 90 × 23 pixels at 300 pixels a metre.
    const double width = std::clamp(0.06 * static_cast<double>(text.size()), 0.2, 0.55);
    // Shifts the badge so that `centre` is the middle of its top edge.
    const cv::Rect badge = Px({0, 0, width, 0.075}, ppm) + (centre - cv::Point(static_cast<int>(width * ppm / 2), 0));
    cv::rectangle(image, badge, kChrome, cv::FILLED);
    DrawFittedText(image, cv::Rect(badge.x + 2, badge.y + 2, badge.width - 4, badge.height - 4), text, 2,
                   cv::Scalar(40, 30, 20), 0.9);
}

// Takes random draws only for the two occupants, so PaintVehicle's draw order starts here.
cv::Mat PaintFront(const planned_vehicle& v, scene_random& random)
{
    const class_shape& s = *v.shape;
    const double ppm = kFacePixelsPerMetre;
    cv::Mat face(Px({0, 0, s.width, s.height}, ppm).size(), CV_8UC3, Shade(*v.colour, 0.95));
    const cv::Rect plate = Px(PlateOnFace(v), ppm);
    // Image y grows downward, so the lights sit 0.25 m above the plate's top edge; the grille is
    // half the face wide and 0.2 m tall around that line.
    const int lightY = plate.y - static_cast<int>(0.25 * ppm);
    // Grille, lights, bumper and the plate holder.
    cv::rectangle(face, cv::Rect(face.cols / 4, lightY - static_cast<int>(0.1 * ppm), face.cols / 2,
                                 static_cast<int>(0.2 * ppm)),
                  kRubber, cv::FILLED);
    const int lightW = static_cast<int>(0.32 * ppm);
    const int lightH = static_cast<int>(0.12 * ppm);
    // Headlights are 0.32 × 0.12 m and sit 8 cm in from each side edge.
    cv::rectangle(face, cv::Rect(static_cast<int>(0.08 * ppm), lightY - lightH / 2, lightW, lightH), kHeadlight,
                  cv::FILLED);
    cv::rectangle(face, cv::Rect(face.cols - static_cast<int>(0.08 * ppm) - lightW, lightY - lightH / 2, lightW, lightH),
                  kHeadlight, cv::FILLED);
    // A darker bumper band spans the full width, 4 pixels beyond the plate's top and bottom.
    cv::rectangle(face, cv::Rect(0, plate.y - 4, face.cols, plate.height + 8), Shade(*v.colour, 0.7), cv::FILLED);
    // Adding Size(8, 8) and subtracting Point(4, 4) grows the plate rectangle by 4 pixels on every
    // side to make the holder.
    cv::rectangle(face, plate + cv::Size(8, 8) - cv::Point(4, 4), kRubber, cv::FILLED);
    PaintBadge(face, cv::Point(face.cols / 2, lightY - static_cast<int>(0.04 * ppm)), Upper(v.model->make), ppm);

    if (v.hasWindscreen()) {
        const cv::Rect2d glassM = WindscreenOnFace(s);
        const cv::Rect glass = Px(glassM, ppm);
        cv::rectangle(face, glass, kGlass, cv::FILLED);
        const seat_places seats = SeatPlaces(glassM.width, glassM.height);
        // Passenger before driver: this fixes which random draws each occupant gets.
        PaintOccupant(face, Px(seats.passenger + glassM.tl(), ppm), v.passenger, false, random);
        PaintOccupant(face, Px(seats.driver + glassM.tl(), ppm), v.driver, true, random);
        // A faint reflection across the glass.
        cv::Mat sheen = face(glass).clone();
        cv::line(sheen, cv::Point(0, glass.height), cv::Point(glass.width / 2, 0), cv::Scalar(200, 200, 200),
                 glass.width / 8);
        cv::addWeighted(sheen, 0.12, face(glass), 0.88, 0, face(glass));
        // The frame is drawn after the blend so it is not dimmed, and it is at least 2 pixels
        // thick.
        cv::rectangle(face, glass, kRubber, std::max(2, static_cast<int>(0.03 * ppm)));
    }
    return face;
}

cv::Mat PaintRear(const planned_vehicle& v)
{
    const class_shape& s = *v.shape;
    const double ppm = kFacePixelsPerMetre;
    cv::Mat face(Px({0, 0, s.width, s.height}, ppm).size(), CV_8UC3, Shade(*v.colour, 0.88));
    const cv::Rect plate = Px(PlateOnFace(v), ppm);
    const int lightY = plate.y - static_cast<int>(0.2 * ppm);
    // The lights are capped at a quarter of the face width so two fit on a narrow rear.
    const int lightW = std::min(static_cast<int>(0.3 * ppm), face.cols / 4);
    const int lightH = static_cast<int>(0.14 * ppm);
    cv::rectangle(face, cv::Rect(static_cast<int>(0.04 * ppm), lightY - lightH / 2, lightW, lightH), kTaillight,
                  cv::FILLED);
    cv::rectangle(face, cv::Rect(face.cols - static_cast<int>(0.04 * ppm) - lightW, lightY - lightH / 2, lightW, lightH),
                  kTaillight, cv::FILLED);
    // The rear window reuses the windscreen rectangle, inset 5 cm and cut to 80% of its height; a
    // truck gets a centre seam instead. Either branch is drawn before the plate holder and badge,
    // which paint over it.
    if (s.kind == vehicle_class::car || s.kind == vehicle_class::van || s.kind == vehicle_class::bus) {
        const cv::Rect2d glass = WindscreenOnFace(s);
        cv::rectangle(face, Px({glass.x + 0.05, glass.y + 0.05, glass.width - 0.1, glass.height * 0.8}, ppm), kGlass,
                      cv::FILLED);
    } else if (s.kind == vehicle_class::truck) {
        cv::line(face, cv::Point(face.cols / 2, 0), cv::Point(face.cols / 2, lightY - lightH), kRubber, 3);
    }
    cv::rectangle(face, plate + cv::Size(8, 8) - cv::Point(4, 4), kRubber, cv::FILLED);
    // The badge's top edge sits 12 cm above the top of the lights.
    const int badgeY = lightY - lightH / 2 - static_cast<int>(0.12 * ppm);
    PaintBadge(face, cv::Point(face.cols / 2, badgeY), Upper(v.model->make), ppm);
    if (s.kind != vehicle_class::motorcycle) {
        // The model name goes right of centre at 62% across, a quarter of the width wide and 6 cm
        // tall, level with the lights' top.
        const cv::Rect model(face.cols * 62 / 100, lightY - lightH / 2, face.cols / 4, static_cast<int>(0.06 * ppm));
        DrawFittedText(face, model, v.model->model, 1, kChrome, 0.8);
    }
    return face;
}

cv::Mat PaintSide(const planned_vehicle& v)
{
    const class_shape& s = *v.shape;
    const double ppm = kSidePixelsPerMetre;
    // Painted with the front on the right; the left side is this picture mirrored by PaintVehicle.
    cv::Mat face(Px({0, 0, s.length, s.height}, ppm).size(), CV_8UC3, Shade(*v.colour, 0.75));
    // The front is on the right of this picture.
    if (v.hasWindscreen()) {
        const double top = s.windscreen_top;
        const double bottom = s.windscreen_bottom;
        // Side glass starts at 15% of the length by default, 2 m before the front for a truck's
        // cab (6.5 m on an 8.5 m truck), or at 55% for a van. It always ends at 96% of the length.
        double from = 0.15 * s.length;
        if (s.kind == vehicle_class::truck)
            from = s.length - 2.0;
        else if (s.kind == vehicle_class::van)
            from = s.length * 0.55;
        cv::rectangle(face, Px({from, top, s.length * 0.96 - from, bottom - top}, ppm), kGlass, cv::FILLED);
    }
    // A car's radius is min(0.5, 0.33) = 0.33 m, so its wheel centres are at 1.13 and 3.37 m. The
    // wheels rest on the bottom edge, and the hub is 45% of the radius.
    const double radius = std::min(0.5, s.height * 0.22);
    for (const double at : {0.8 + radius, s.length - 0.8 - radius}) {
        cv::circle(face, cv::Point(static_cast<int>(at * ppm), static_cast<int>((s.height - radius) * ppm)),
                   static_cast<int>(radius * ppm), kRubber, cv::FILLED, cv::LINE_AA);
        cv::circle(face, cv::Point(static_cast<int>(at * ppm), static_cast<int>((s.height - radius) * ppm)),
                   static_cast<int>(radius * ppm * 0.45), kChrome, cv::FILLED, cv::LINE_AA);
    }
    return face;
}

// A motorcycle is mostly air: its faces are painted on a key colour that
// becomes transparent.
const cv::Scalar kSeeThrough(1, 2, 3);

cv::Mat WithAlpha(const cv::Mat& painted)
{
    cv::Mat out(painted.size(), CV_8UC4);
    for (int y = 0; y < painted.rows; ++y) {
        const cv::Vec3b* src = painted.ptr<cv::Vec3b>(y);
        cv::Vec4b* dst = out.ptr<cv::Vec4b>(y);
        for (int x = 0; x < painted.cols; ++x) {
            // Only an exact match with the key turns transparent, so this triple must stay equal
            // to kSeeThrough. Antialiased edges mixed with the key stay opaque.
            const bool air = src[x] == cv::Vec3b(1, 2, 3);
            dst[x] = air ? cv::Vec4b(30, 30, 30, 0) : cv::Vec4b(src[x][0], src[x][1], src[x][2], 255);
        }
    }
    return out;
}

// Front or rear: the rider over a wheel, a lamp below the handlebar.
cv::Mat PaintMotorcycleEnd(const planned_vehicle& v, bool front, scene_random& random)
{
    const class_shape& s = *v.shape;
    const double ppm = kFacePixelsPerMetre;
    // A motorcycle end is 0.8 × 1.4 m, which is 240 × 420 pixels, starting all key colour.
    cv::Mat face(Px({0, 0, s.width, s.height}, ppm).size(), CV_8UC3, kSeeThrough);
    const int cx = face.cols / 2;
    // The wheel is a narrow strip, a seventh of the width wide, from 55% of the height to the
    // bottom; the body bar crosses it at half height.
    cv::rectangle(face, cv::Rect(cx - face.cols / 14, face.rows * 55 / 100, face.cols / 7, face.rows * 45 / 100),
                  kRubber, cv::FILLED);
    cv::rectangle(face, cv::Rect(cx - face.cols / 4, face.rows * 50 / 100, face.cols / 2, face.rows / 10),
                  Shade(*v.colour, front ? 0.95 : 0.85), cv::FILLED);
    const cv::Rect rider(face.cols / 6, static_cast<int>(0.02 * ppm), face.cols * 2 / 3, face.rows / 2);
    // The rider is drawn as a driver with the seat back, and it consumes random draws, front
    // before rear.
    PaintOccupant(face, rider, v.driver, true, random);
    const cv::Point lamp(cx, face.rows * 62 / 100);
    // The lamp has a 7 cm radius and sits at 62% of the height.
    cv::circle(face, lamp, static_cast<int>(0.07 * ppm), front ? kHeadlight : kTaillight, cv::FILLED, cv::LINE_AA);
    // Only the front carries a badge, and only the rear a plate holder.
    if (front) {
        PaintBadge(face, cv::Point(cx, face.rows * 47 / 100), Upper(v.model->make), ppm);
    } else {
        const cv::Rect plate = Px(PlateOnFace(v), ppm);
        cv::rectangle(face, plate + cv::Size(8, 8) - cv::Point(4, 4), kRubber, cv::FILLED);
    }
    return WithAlpha(face);
}

cv::Mat PaintMotorcycleSide(const planned_vehicle& v)
{
    const class_shape& s = *v.shape;
    const double ppm = kSidePixelsPerMetre;
    // At 80 pixels a metre, a 2.1 × 1.4 m side is 168 × 112 pixels.
    cv::Mat face(Px({0, 0, s.length, s.height}, ppm).size(), CV_8UC3, kSeeThrough);
    const int r = static_cast<int>(0.3 * ppm);
    // The wheel radius is 24 pixels, so the wheel centres sit at row 87 with a one-pixel margin at
    // the bottom.
    const int wheelY = face.rows - r - 1;
    for (const int x : {r + 2, face.cols - r - 3})
        cv::circle(face, cv::Point(x, wheelY), r, kRubber, std::max(2, r / 3), cv::LINE_AA);
    // Frame and tank, then the rider leaning toward the front (the right).
    cv::line(face, cv::Point(r + 2, wheelY), cv::Point(face.cols * 55 / 100, face.rows * 55 / 100),
             Shade(*v.colour, 0.75), std::max(2, r / 2), cv::LINE_AA);
    cv::line(face, cv::Point(face.cols * 55 / 100, face.rows * 55 / 100), cv::Point(face.cols - r - 3, wheelY),
             Shade(*v.colour, 0.75), std::max(2, r / 2), cv::LINE_AA);
    cv::ellipse(face, cv::Point(face.cols * 58 / 100, face.rows * 52 / 100), cv::Size(face.cols / 7, face.rows / 12), 0,
                0, 360, Shade(*v.colour, 0.9), cv::FILLED, cv::LINE_AA);
    // The rider's torso and, above it, the head.
    cv::rectangle(face, cv::Rect(face.cols * 35 / 100, face.rows * 15 / 100, face.cols / 6, face.rows * 35 / 100),
                  cv::Scalar(60, 60, 60), cv::FILLED);
    cv::circle(face, cv::Point(face.cols * 45 / 100, face.rows * 10 / 100), std::max(2, face.rows / 10),
               cv::Scalar(40, 40, 40), cv::FILLED, cv::LINE_AA);
    return WithAlpha(face);
}

} // namespace

vehicle_textures PaintVehicle(const planned_vehicle& v)
{
    // All random draws come from this one source, in the fixed order the painters are called
    // below, so reordering the calls changes the pictures.
    scene_random random = scene_random(v.looks).fork(2);
    vehicle_textures t;
    if (v.shape->kind == vehicle_class::motorcycle) {
        t.plate = mip_texture(PaintPlate(v));
        t.front = mip_texture(PaintMotorcycleEnd(v, true, random));
        t.rear = mip_texture(PaintMotorcycleEnd(v, false, random));
        cv::Mat side = PaintMotorcycleSide(v);
        cv::Mat mirrored;
        // Flipping around the vertical axis turns the right side, front on the right, into the
        // left side as seen from outside, front on the left.
        cv::flip(side, mirrored, 1);
        t.right = mip_texture(std::move(side));
        t.left = mip_texture(std::move(mirrored));
        // A motorcycle gets no roof colour, and its faces are marked as see-through.
        t.solid = false;
        return t;
    }
    t.plate = mip_texture(PaintPlate(v));
    t.front = mip_texture(PaintFront(v, random));
    t.rear = mip_texture(PaintRear(v));
    cv::Mat side = PaintSide(v);
    cv::Mat mirrored;
    cv::flip(side, mirrored, 1);
    t.right = mip_texture(std::move(side));
    t.left = mip_texture(std::move(mirrored));
    // The roof is a flat colour, slightly brighter than the body.
    t.roof = Shade(*v.colour, 1.06);
    return t;
}

} // namespace plenar_scenes
