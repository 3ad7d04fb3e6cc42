#pragma once
// The OpenAL library, opened at run time by file name, with the entry points
// the sound player calls, and the shared handles of what it makes: device,
// context, sources and buffers. Each handle holds the one it was made on, so
// releasing the last holder tears everything down in order: sources and
// buffers, then the context, then the device, then the library.

#define AL_NO_PROTOTYPES
#define ALC_NO_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace orvane::openal {

// The file names tried in order; the first that loads is used. Debian ships
// the runtime library only as "libopenal.so.1" (the plain name comes with the
// development package), so that name is tried last.
inline constexpr std::string_view library_names[] = {
    "libopenal.so", "libopenal.dylib", "OpenAL.framework/OpenAL",
    "soft_oal.dll", "OpenAL32.dll",    "libopenal.so.1",
};

// Entry points of the OpenAL 1.1 API, and the optional extension functions
// (null when the library does not offer them).
struct Api {
    LPALCGETINTEGERV alcGetIntegerv;
    LPALCGETSTRING alcGetString;
    LPALCISEXTENSIONPRESENT alcIsExtensionPresent;
    LPALCGETENUMVALUE alcGetEnumValue;
    LPALCGETPROCADDRESS alcGetProcAddress;
    LPALCGETERROR alcGetError;
    LPALCOPENDEVICE alcOpenDevice;
    LPALCCLOSEDEVICE alcCloseDevice;
    LPALCCREATECONTEXT alcCreateContext;
    LPALCDESTROYCONTEXT alcDestroyContext;
    LPALCMAKECONTEXTCURRENT alcMakeContextCurrent;
    LPALCGETCURRENTCONTEXT alcGetCurrentContext;

    LPALGETERROR alGetError;
    LPALISEXTENSIONPRESENT alIsExtensionPresent;
    LPALGETPROCADDRESS alGetProcAddress;
    LPALDISTANCEMODEL alDistanceModel;
    LPALGENSOURCES alGenSources;
    LPALDELETESOURCES alDeleteSources;
    LPALSOURCEI alSourcei;
    LPALSOURCEF alSourcef;
    LPALSOURCEFV alSourcefv;
    LPALGETSOURCEI alGetSourcei;
    LPALGETSOURCEF alGetSourcef;
    LPALGETSOURCEFV alGetSourcefv;
    LPALSOURCEPLAY alSourcePlay;
    LPALSOURCESTOP alSourceStop;
    LPALLISTENERFV alListenerfv;
    LPALGETLISTENERFV alGetListenerfv;
    LPALGENBUFFERS alGenBuffers;
    LPALDELETEBUFFERS alDeleteBuffers;
    LPALBUFFERDATA alBufferData;

    // ALC_EXT_thread_local_context, through alcGetProcAddress
    PFNALCSETTHREADCONTEXTPROC alcSetThreadContext = nullptr;
    PFNALCGETTHREADCONTEXTPROC alcGetThreadContext = nullptr;
};

// One line naming an OpenAL or ALC error code ("invalid value", ...).
std::string describe_al_error(ALenum code);
std::string describe_alc_error(ALCenum code);

inline constexpr std::string_view wrong_device_text = "the resource belongs to another device";

class Library {
public:
    // Opens the first of `names` that loads and resolves the entry points.
    // On failure: a one-line description.
    static std::variant<std::shared_ptr<Library>, std::string>
    open(std::span<const std::string_view> names);

    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library();

    Api api;
    std::string file_name;

private:
    explicit Library(void* handle) : handle_(handle) {}
    void* handle_;
};

class Device {
public:
    Device(std::shared_ptr<Library> library, ALCdevice* device, std::optional<std::string> name)
        : library(std::move(library)), device(device), name(std::move(name)) {}
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    ~Device();

    const std::shared_ptr<Library> library;
    ALCdevice* const device;
    const std::optional<std::string> name;
};

class Context {
public:
    Context(std::shared_ptr<Device> device, ALCcontext* context);
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context();

    const Api& api() const { return device->library->api; }
    // Makes this context current on the calling thread, unless it is already.
    void make_current() const;
    // Batching of source updates, where the library offers it.
    void defer_updates() const;
    void process_updates() const;

    const std::shared_ptr<Device> device;
    ALCcontext* const context;

private:
    bool thread_local_ = false;
    // AL_SOFT_deferred_updates, null when the library lacks it
    LPALDEFERUPDATESSOFT defer_updates_ = nullptr;
    LPALPROCESSUPDATESSOFT process_updates_ = nullptr;
};

// One OpenAL source or buffer name, deleted with its context current.
class Source {
public:
    Source(std::shared_ptr<Context> context, ALuint name)
        : context(std::move(context)), name(name) {}
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    ~Source();

    const std::shared_ptr<Context> context;
    const ALuint name;
};

class Buffer {
public:
    Buffer(std::shared_ptr<Context> context, ALuint name)
        : context(std::move(context)), name(name) {}
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer();

    const std::shared_ptr<Context> context;
    const ALuint name;
};

} // namespace orvane::openal
