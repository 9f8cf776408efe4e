/*
 * Runs one generation end to end. It creates the output directory, plans the scene, and opens both
 * JSON-lines writers and both video files. It then renders the frames in order, handing each
 * sighting set to the writers and each frame to both videos. Errors from the video and render
 * phase leave as run_error. The summary's vehicle count is the number of distinct ids that
 * appeared in any frame.
 */
#include "scene_run.h"

#include "detection_writer.h"
#include "scene_renderer.h"
#include "truth_writer.h"
#include "video_file.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

namespace plenar_scenes {

namespace {

std::ofstream OpenText(const std::filesystem::path& path)
{
    // The file is opened in binary mode so line ends are written as plain '\n'. Truncation
    // replaces any file left by an earlier run.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw run_error("cannot write " + path.string() + ": " + std::strerror(errno));
    return out;
}

// Checking after close catches write failures that were still buffered.
void Close(std::ofstream& out, const std::filesystem::path& path)
{
    out.close();
    if (!out)
        throw run_error("cannot write " + path.string());
}

} // namespace

run_summary RunScene(const scene_options& options)
{
    const auto started = std::chrono::steady_clock::now();
    const std::filesystem::path dir(options.out);
    std::error_code error;
    // The error_code overload lets a failure become a run_error carrying its message.
    std::filesystem::create_directories(dir, error);
    if (error)
        throw run_error("cannot create " + dir.string() + ": " + error.message());

    const scene_plan plan = PlanScene(options);
    scene_renderer renderer(options, plan);

    const std::filesystem::path truthPath = dir / "truth.jsonl";
    const std::filesystem::path detectionsPath = dir / "detections.jsonl";
    std::ofstream truthFile = OpenText(truthPath);
    std::ofstream detectionsFile = OpenText(detectionsPath);
    truth_writer truth(truthFile, options, plan);
    detection_writer detections(detectionsFile, options, plan);

    run_summary summary;
    // A run_error passes through unchanged, and any other std::exception is rewrapped with its
    // text.
    try {
        video_file mp4((dir / "scene.mp4").string(), Mp4Codecs(), options.width, options.height, options.fps);
        video_file avi((dir / "scene.avi").string(), AviCodecs(), options.width, options.height, options.fps);
        summary.mp4_codec = mp4.codec_name();
        if (!mp4.preferred())
            std::cerr << "plenar-scenes: H.264 (libx264) is not available in this FFmpeg; scene.mp4 is encoded with "
                      << mp4.codec_name() << " instead\n";
        cv::Mat frame(options.height, options.width, CV_8UC3);
        std::set<int> shown;
        // Frames are rendered in increasing order into one reused Mat, as the renderer requires.
        // All four outputs receive the same frame.
        for (int i = 0; i < plan.frames; ++i) {
            const frame_sightings seen = renderer.render(i, frame);
            for (const vehicle_sighting& s : seen.vehicles)
                shown.insert(s.id);
            truth.frame(seen);
            detections.frame(seen);
            mp4.write(frame);
            avi.write(frame);
        }
        mp4.finish();
        avi.finish();
        summary.vehicles = static_cast<int>(shown.size());
    } catch (const run_error&) {
        throw;
    } catch (const std::exception& e) {
        throw run_error(e.what());
    }
    // The text files are closed only after both videos have finished.
    Close(truthFile, truthPath);
    Close(detectionsFile, detectionsPath);
    summary.frames = plan.frames;
    summary.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return summary;
}

} // namespace plenar_scenes
