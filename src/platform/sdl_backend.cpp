// The SDL2 window: the 640 x 350 screen stretched to a 4:3 picture and
// letterboxed, keys turned into the two-character form, the beep on the audio
// device, PrtSc saving a PNG of the screen in the current directory.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/display.h"
#include "files/files.h"
#include "platform/keyboard.h"
#include "platform/platform_internal.h"

namespace miran::platform {

using files::file_exists;
using numeric::key_extended;

namespace key = numeric::key;

namespace {
constexpr int window_width = 640, window_height = 480;

std::string extended_for(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_UP: return key_extended(key::up);
        case SDLK_DOWN: return key_extended(key::down);
        case SDLK_LEFT: return key_extended(key::left);
        case SDLK_RIGHT: return key_extended(key::right);
        case SDLK_HOME: return key_extended(key::home);
        case SDLK_END: return key_extended(key::end);
        case SDLK_PAGEUP: return key_extended(key::pgup);
        case SDLK_PAGEDOWN: return key_extended(key::pgdn);
        case SDLK_INSERT: return key_extended(key::ins);
        case SDLK_DELETE: return key_extended(key::del);
        case SDLK_F11: return key_extended(key::f11);
        case SDLK_F12: return key_extended(key::f12);
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return std::string(1, key::enter);
        case SDLK_ESCAPE: return std::string(1, key::esc);
        case SDLK_BACKSPACE: return std::string(1, key::backspace);
        case SDLK_TAB: return std::string(1, key::tab);
        default: break;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F10) return key_extended(key::f1 + static_cast<int>(sym - SDLK_F1));
    return "";
}

// Unicode typed text to code page 437 bytes (characters outside it are dropped).
std::vector<std::string> keys_from_text(const char* utf8) {
    std::vector<std::string> keys;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        char32_t cp = *p;
        int extra = cp < 0x80 ? 0 : cp < 0xE0 ? 1 : cp < 0xF0 ? 2 : 3;
        cp &= extra == 0 ? 0x7F : extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07;
        ++p;
        for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p)
            cp = (cp << 6) | (*p & 0x3F);
        for (int c = 32; c < 256; ++c)
            if (cp437_to_unicode(static_cast<unsigned char>(c)) == cp) {
                keys.push_back(std::string(1, static_cast<char>(c)));
                break;
            }
    }
    return keys;
}

extern "C" void alsa_quiet(const char*, int, const char*, int, const char*, ...) {}

// SDL loads the ALSA library by name; the same copy, loaded first, gets an
// error handler that says nothing.
void silence_alsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY);
    if (!alsa) return;
    using handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set_handler = reinterpret_cast<int (*)(handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set_handler) set_handler(alsa_quiet);
}

struct sdl_backend : backend {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_AudioDeviceID audio = 0;
    std::deque<std::string> queue;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(static_cast<size_t>(screen_width * screen_height));
    uint64_t start = SDL_GetPerformanceCounter();
    uint64_t last_present = 0;

    ~sdl_backend() override {
        if (audio) SDL_CloseAudioDevice(audio);
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    void draw() {
        display_render_rgb(pixels.data());
        SDL_UpdateTexture(texture, nullptr, pixels.data(), screen_width * 4);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        last_present = SDL_GetPerformanceCounter();
    }

    void present() override {
        // Busy polling loops present on every poll; a frame every 10 ms is plenty.
        uint64_t now = SDL_GetPerformanceCounter();
        if (now - last_present < SDL_GetPerformanceFrequency() / 100) return;
        pump();
        draw();
    }

    void save_screen() {
        for (int n = 1; n < 1000; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "SCREEN%02d.PNG", n);
            if (file_exists(name)) continue;
            // Between two keys of whatever screen is up, no box can be drawn: the window's
            // title says it, with the beep, until the next picture is saved.
            const bool saved = write_png_snapshot(name);
            SDL_SetWindowTitle(window, saved ? "MIRAN" : ("MIRAN - " + std::string(name) + " not saved").c_str());
            if (!saved) beep();
            return;
        }
    }

    void handle(const SDL_Event& e) {
        if (e.type == SDL_QUIT) {
            request_close();
        } else if (e.type == SDL_KEYDOWN) {
            SDL_Keycode sym = e.key.keysym.sym;
            if (sym == SDLK_PRINTSCREEN) {
                save_screen();
                return;
            }
            std::string k = extended_for(sym);
            if (!k.empty()) queue.push_back(k);
            // Control keys with a letter (Ctrl+C and so on) as their control codes.
            if (k.empty() && (e.key.keysym.mod & KMOD_CTRL) && sym >= SDLK_a && sym <= SDLK_z)
                queue.push_back(std::string(1, static_cast<char>(sym - SDLK_a + 1)));
        } else if (e.type == SDL_TEXTINPUT) {
            for (std::string& k : keys_from_text(e.text.text))
                queue.push_back(k);
        } else if (e.type == SDL_WINDOWEVENT) {
            draw();
        }
    }

    void pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            handle(e);
    }

    std::string take() {
        std::string k = queue.front();
        queue.pop_front();
        return k;
    }

    std::string poll_key() override {
        pump();
        return queue.empty() ? "" : take();
    }

    std::string wait_key() override {
        draw();
        while (queue.empty() && !close_answers_keys()) {
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, 100)) handle(e);
        }
        return queue.empty() ? "" : take();
    }

    // The audio device opens at the first beep; without one the beep is silent.
    bool audio_tried = false;
    void open_audio() {
        audio_tried = true;
        // The sound library reports a missing device on stderr by itself, at
        // opening and later from SDL's device thread; the user only loses the
        // beep, so those reports are kept off the terminal.
        silence_alsa();
        std::fflush(stderr);
        const int saved_stderr = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_stderr >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec want{}, have{};
            want.freq = 22050;
            want.format = AUDIO_S16SYS;
            want.channels = 1;
            want.samples = 1024;
            audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        }
        std::fflush(stderr);
        if (saved_stderr >= 0) {
            dup2(saved_stderr, STDERR_FILENO);
            close(saved_stderr);
        }
        if (null >= 0) close(null);
    }

    void beep() override {
        if (!audio_tried) open_audio();
        if (!audio) return;
        // 0.2 s of an 800 Hz square wave.
        constexpr int rate = 22050, samples = rate / 5, half_period = rate / 1600;
        std::vector<int16_t> wave(samples);
        for (int i = 0; i < samples; ++i)
            wave[static_cast<size_t>(i)] = (i / half_period) % 2 ? 3000 : -3000;
        SDL_ClearQueuedAudio(audio);
        SDL_QueueAudio(audio, wave.data(), static_cast<Uint32>(wave.size() * sizeof(int16_t)));
        SDL_PauseAudioDevice(audio, 0);
    }

    double seconds() override {
        pump();
        return static_cast<double>(SDL_GetPerformanceCounter() - start) /
               static_cast<double>(SDL_GetPerformanceFrequency());
    }
};
}  // namespace

std::unique_ptr<backend> make_sdl_backend(std::string& why) {
    // Without a desktop SDL would fall back to the console or to no output at
    // all, so it is held to the desktop named in the environment.
    if (!std::getenv("SDL_VIDEODRIVER")) {
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((!x11 || !*x11) && (!wayland || !*wayland)) {
            why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
            return nullptr;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && *x11 ? "x11" : "wayland");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        why = std::string("no display (") + SDL_GetError() + ")";
        SDL_Quit();
        return nullptr;
    }
    auto b = std::make_unique<sdl_backend>();
    b->window = SDL_CreateWindow("MIRAN", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, window_width, window_height,
                                 SDL_WINDOW_RESIZABLE);
    if (!b->window) {
        why = std::string("no window (") + SDL_GetError() + ")";
        return nullptr;
    }
    b->renderer = SDL_CreateRenderer(b->window, -1, 0);
    if (!b->renderer) {
        why = std::string("no renderer (") + SDL_GetError() + ")";
        return nullptr;
    }
    // The original display showed its 640 x 350 pixels on a 4:3 tube.
    SDL_RenderSetLogicalSize(b->renderer, window_width, window_height);
    b->texture = SDL_CreateTexture(b->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screen_width,
                                   screen_height);
    if (!b->texture) {
        why = std::string("no texture (") + SDL_GetError() + ")";
        return nullptr;
    }
    SDL_StartTextInput();
    return b;
}

}  // namespace miran::platform
