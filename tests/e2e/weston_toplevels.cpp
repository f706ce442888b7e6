// A Weston module for the Wayland end-to-end test: lists the compositor's windows and closes them the way
// a desktop's close button does, by sending xdg_toplevel.close. Weston's shells have no close binding,
// and its headless back end has no keyboard to press one with.
//
// Load it with `weston --modules=/path/weston_toplevels.so --toplevel-requests=FIFO`. Each line written
// to FIFO is a request: "list REPLY", "close REPLY APP_ID" or "shot REPLY APP_ID". Once handled, the file
// REPLY holds one line for each mapped window with an app id (for "close": each window it sent the close
// to), as "pid TAB app id TAB title TAB width TAB height"; for "shot", the window's content (inside the
// frame the client draws around it) as a binary PPM picture in the pixels of the client's buffer, which
// needs a renderer that keeps them (--use-pixman). REPLY appears complete or not at all.
#include <fcntl.h>
#include <libweston/libweston.h>
// Weston 11 merged libweston-desktop into libweston.
#if __has_include(<libweston/desktop.h>)
#include <libweston/desktop.h>
#else
#include <libweston-desktop/libweston-desktop.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view RequestsOption = "--toplevel-requests=";

struct RequestReader {
    weston_compositor* compositor = nullptr;
    int fifo = -1;
    wl_event_source* source = nullptr;
    wl_listener compositorDestroyed{};
    std::string unfinishedLine;
};

// Windows with an app id: the toplevels of clients that name themselves. Popups (a combo box's list)
// carry none.
std::vector<weston_desktop_surface*> NamedWindows(weston_compositor* compositor) {
    std::vector<weston_desktop_surface*> found;
    weston_layer* layer = nullptr;
    wl_list_for_each(layer, &compositor->layer_list, link) {
        weston_view* view = nullptr;
        wl_list_for_each(view, &layer->view_list.link, layer_link.link) {
            if (!weston_surface_is_desktop_surface(view->surface) || !weston_surface_is_mapped(view->surface))
                continue;
            weston_desktop_surface* window = weston_surface_get_desktop_surface(view->surface);
            if (weston_desktop_surface_get_app_id(window) != nullptr &&
                std::find(found.begin(), found.end(), window) == found.end())
                found.push_back(window);
        }
    }
    return found;
}

std::string Describe(weston_desktop_surface* window) {
    const char* const title = weston_desktop_surface_get_title(window);
    const weston_geometry geometry = weston_desktop_surface_get_geometry(window);
    return std::to_string(weston_desktop_surface_get_pid(window)) + '\t' +
           weston_desktop_surface_get_app_id(window) + '\t' + (title ? title : "") + '\t' +
           std::to_string(geometry.width) + '\t' + std::to_string(geometry.height) + '\n';
}

// Written beside REPLY and renamed, so that a reader never sees half an answer.
void WriteReply(const std::string& path, const std::string& text) {
    const std::string unfinished = path + ".part";
    std::FILE* file = std::fopen(unfinished.c_str(), "w");
    if (file == nullptr) {
        weston_log("weston_toplevels: cannot write %s\n", unfinished.c_str());
        return;
    }
    std::fwrite(text.data(), 1, text.size(), file);
    if (std::fclose(file) != 0 || std::rename(unfinished.c_str(), path.c_str()) != 0)
        weston_log("weston_toplevels: cannot write %s\n", path.c_str());
}

// The window's content as the client drew it, in its buffer's pixels (twice the window's size on a scale-2
// output), as a binary PPM picture; empty if the renderer keeps no pixels.
std::string Shot(weston_desktop_surface* window) {
    weston_surface* surface = weston_desktop_surface_get_surface(window);
    int width = 0, height = 0;
    weston_surface_get_content_size(surface, &width, &height);
    if (width <= 0 || height <= 0) return {};
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    if (weston_surface_copy_content(surface, rgba.data(), rgba.size(), 0, 0, width, height) != 0) return {};
    const int scale = std::max(1, static_cast<int>(surface->buffer_viewport.buffer.scale));
    const weston_geometry geometry = weston_desktop_surface_get_geometry(window);
    const int left = std::clamp(geometry.x * scale, 0, width), top = std::clamp(geometry.y * scale, 0, height);
    const int right = std::clamp((geometry.x + geometry.width) * scale, left, width);
    const int bottom = std::clamp((geometry.y + geometry.height) * scale, top, height);
    std::string picture = "P6\n" + std::to_string(right - left) + ' ' + std::to_string(bottom - top) + "\n255\n";
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const unsigned char* pixel = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            picture.append(reinterpret_cast<const char*>(pixel), 3);  // red, green, blue; alpha dropped
        }
    }
    return picture;
}

void HandleRequest(weston_compositor* compositor, std::string_view line) {
    const std::size_t firstSpace = line.find(' ');
    const std::string_view command = line.substr(0, firstSpace);
    const std::string_view rest =
        firstSpace == std::string_view::npos ? std::string_view{} : line.substr(firstSpace + 1);
    const std::size_t secondSpace = rest.find(' ');
    const std::string reply(rest.substr(0, secondSpace));
    const std::string_view appId =
        secondSpace == std::string_view::npos ? std::string_view{} : rest.substr(secondSpace + 1);

    std::string answer;
    if (command == "list" && !reply.empty() && secondSpace == std::string_view::npos) {
        for (weston_desktop_surface* window : NamedWindows(compositor)) answer += Describe(window);
    } else if (command == "close" && !reply.empty() && !appId.empty()) {
        for (weston_desktop_surface* window : NamedWindows(compositor)) {
            if (weston_desktop_surface_get_app_id(window) != appId) continue;
            answer += Describe(window);
            weston_log("weston_toplevels: sending close to %s", Describe(window).c_str());
            weston_desktop_surface_close(window);
        }
    } else if (command == "shot" && !reply.empty() && !appId.empty()) {
        for (weston_desktop_surface* window : NamedWindows(compositor)) {
            if (weston_desktop_surface_get_app_id(window) == appId) {
                answer = Shot(window);
                break;
            }
        }
    } else {
        weston_log("weston_toplevels: ignored the request \"%.*s\"\n", static_cast<int>(line.size()),
                   line.data());
        return;
    }
    WriteReply(reply, answer);
}

int OnRequestsReadable(int fifo, uint32_t, void* data) {
    auto* reader = static_cast<RequestReader*>(data);
    char buffer[4096];
    ssize_t count;
    while ((count = read(fifo, buffer, sizeof buffer)) > 0) reader->unfinishedLine.append(buffer, count);
    std::size_t end;
    while ((end = reader->unfinishedLine.find('\n')) != std::string::npos) {
        const std::string line = reader->unfinishedLine.substr(0, end);
        reader->unfinishedLine.erase(0, end + 1);
        HandleRequest(reader->compositor, line);
    }
    return 0;
}

void OnCompositorDestroyed(wl_listener* listener, void*) {
    RequestReader* reader = wl_container_of(listener, reader, compositorDestroyed);
    wl_list_remove(&reader->compositorDestroyed.link);
    wl_event_source_remove(reader->source);
    close(reader->fifo);
    delete reader;
}

// Takes --toplevel-requests=PATH out of the command line, so that Weston does not reject it.
std::string TakeRequestsPath(int* argc, char* argv[]) {
    std::string path;
    for (int index = 1; index < *argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument.substr(0, RequestsOption.size()) != RequestsOption) continue;
        path = argument.substr(RequestsOption.size());
        std::copy(argv + index + 1, argv + *argc + 1, argv + index);  // argv[argc] is the null pointer
        --*argc;
        break;
    }
    return path;
}

}  // namespace

extern "C" WL_EXPORT int wet_module_init(weston_compositor* compositor, int* argc, char* argv[]) {
    const std::string path = TakeRequestsPath(argc, argv);
    if (path.empty()) {
        weston_log("weston_toplevels: %.*sFIFO is missing\n", static_cast<int>(RequestsOption.size()),
                   RequestsOption.data());
        return -1;
    }
    // Opened for writing too, so that the FIFO never reads as ended when a writer closes it.
    const int fifo = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    if (fifo < 0 || fstat(fifo, &status) != 0 || !S_ISFIFO(status.st_mode)) {
        weston_log("weston_toplevels: %s is not a FIFO to read requests from\n", path.c_str());
        if (fifo >= 0) close(fifo);
        return -1;
    }
    auto* reader = new RequestReader;
    reader->compositor = compositor;
    reader->fifo = fifo;
    reader->source = wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display), fifo,
                                          WL_EVENT_READABLE, OnRequestsReadable, reader);
    reader->compositorDestroyed.notify = OnCompositorDestroyed;
    wl_signal_add(&compositor->destroy_signal, &reader->compositorDestroyed);
    weston_log("weston_toplevels: reading requests from %s\n", path.c_str());
    return 0;
}
