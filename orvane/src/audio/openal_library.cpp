/*
 * Loads the OpenAL library with dlopen and fills the Api table through dlsym, plus
 * alcGetProcAddress for the thread-context functions. Library::open tries file names in turn.
 * Device, Context, Source and Buffer each hold a shared pointer to the next object down that
 * chain, so every destructor still finds the entry points loaded. Before Source and Buffer delete
 * their names, the Context makes itself current, either per thread or process-wide.
 */
#include "audio/openal_library.hpp"

#include <dlfcn.h>

#include <fmt/format.h>

namespace orvane::openal {

// AL_NO_ERROR is described as a null result without an error code, for calls that failed without
// setting one. Unknown codes print in hex; for example, 1234 becomes "unknown OpenAL error 0x4D2".
std::string describe_al_error(ALenum code) {
    switch (code) {
    case AL_INVALID_NAME: return "invalid name";
    case AL_INVALID_ENUM: return "invalid enumeration value";
    case AL_INVALID_VALUE: return "invalid value";
    case AL_INVALID_OPERATION: return "invalid operation";
    case AL_OUT_OF_MEMORY: return "out of memory";
    case AL_NO_ERROR: return "null result without an error code";
    default: return fmt::format("unknown OpenAL error 0x{:X}", static_cast<unsigned>(code));
    }
}

std::string describe_alc_error(ALCenum code) {
    switch (code) {
    case ALC_INVALID_DEVICE: return "invalid device";
    case ALC_INVALID_CONTEXT: return "invalid context";
    case ALC_INVALID_ENUM: return "invalid enumeration value";
    case ALC_INVALID_VALUE: return "invalid value";
    case ALC_OUT_OF_MEMORY: return "out of memory";
    case ALC_NO_ERROR: return "null result without an error code";
    default: return fmt::format("unknown ALC error 0x{:X}", static_cast<unsigned>(code));
    }
}

namespace {

// Resolves one entry point into `slot`; false when the library lacks it.
template <typename Fn>
bool resolve(void* handle, Fn& slot, const char* name, std::string& missing) {
    // dlsym yields null for an absent symbol. Only the first missing name is kept, so the message
    // names one entry point.
    slot = reinterpret_cast<Fn>(dlsym(handle, name));
    if (!slot && missing.empty()) missing = name;
    return slot != nullptr;
}

bool resolve_all(void* handle, Api& api, std::string& missing) {
    bool ok = true;
// Because &= always evaluates its right side, every slot is still looked up after a failure. ok
// ends false if any lookup failed.
#define ORVANE_AL_RESOLVE(fn) ok &= resolve(handle, api.fn, #fn, missing)
    ORVANE_AL_RESOLVE(alcGetIntegerv);
    ORVANE_AL_RESOLVE(alcGetString);
    ORVANE_AL_RESOLVE(alcIsExtensionPresent);
    ORVANE_AL_RESOLVE(alcGetEnumValue);
    ORVANE_AL_RESOLVE(alcGetProcAddress);
    ORVANE_AL_RESOLVE(alcGetError);
    ORVANE_AL_RESOLVE(alcOpenDevice);
    ORVANE_AL_RESOLVE(alcCloseDevice);
    ORVANE_AL_RESOLVE(alcCreateContext);
    ORVANE_AL_RESOLVE(alcDestroyContext);
    ORVANE_AL_RESOLVE(alcMakeContextCurrent);
    ORVANE_AL_RESOLVE(alcGetCurrentContext);
    ORVANE_AL_RESOLVE(alGetError);
    ORVANE_AL_RESOLVE(alIsExtensionPresent);
    ORVANE_AL_RESOLVE(alGetProcAddress);
    ORVANE_AL_RESOLVE(alDistanceModel);
    ORVANE_AL_RESOLVE(alGenSources);
    ORVANE_AL_RESOLVE(alDeleteSources);
    ORVANE_AL_RESOLVE(alSourcei);
    ORVANE_AL_RESOLVE(alSourcef);
    ORVANE_AL_RESOLVE(alSourcefv);
    ORVANE_AL_RESOLVE(alGetSourcei);
    ORVANE_AL_RESOLVE(alGetSourcef);
    ORVANE_AL_RESOLVE(alGetSourcefv);
    ORVANE_AL_RESOLVE(alSourcePlay);
    ORVANE_AL_RESOLVE(alSourceStop);
    ORVANE_AL_RESOLVE(alListenerfv);
    ORVANE_AL_RESOLVE(alGetListenerfv);
    ORVANE_AL_RESOLVE(alGenBuffers);
    ORVANE_AL_RESOLVE(alDeleteBuffers);
    ORVANE_AL_RESOLVE(alBufferData);
#undef ORVANE_AL_RESOLVE
    return ok;
}

} // namespace

std::variant<std::shared_ptr<Library>, std::string>
Library::open(std::span<const std::string_view> names) {
    for (std::string_view name : names) {
        const std::string file(name);
        // RTLD_NOW binds every symbol at load time, so a library with unresolved dependencies
        // fails here, and the next name is tried.
        void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) continue;
        // From here the shared pointer owns the handle. An early return on a missing entry point
        // therefore closes it through ~Library.
        std::shared_ptr<Library> library(new Library(handle));
        library->file_name = file;
        std::string missing;
        // A library that loads but lacks an entry point ends the search; later names are not
        // tried.
        if (!resolve_all(handle, library->api, missing))
            return fmt::format("the OpenAL library could not be loaded: \"{}\" lacks {}", file,
                               missing);
        Api& al = library->api;
        // Fetched with a null device. These stay null when the library does not offer them, which
        // Context checks before use.
        al.alcSetThreadContext = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(
            al.alcGetProcAddress(nullptr, "alcSetThreadContext"));
        al.alcGetThreadContext = reinterpret_cast<PFNALCGETTHREADCONTEXTPROC>(
            al.alcGetProcAddress(nullptr, "alcGetThreadContext"));
        return library;
    }
    // Reached only when no name loads. The message lists the names in order, for example "tried
    // libopenal.so, soft_oal.dll".
    std::string tried;
    for (std::string_view name : names) {
        if (!tried.empty()) tried += ", ";
        tried += name;
    }
    return fmt::format("the OpenAL library could not be loaded (tried {})", tried);
}

Library::~Library() {
    dlclose(handle_);
}

Device::~Device() {
    library->api.alcCloseDevice(device);
}

Context::Context(std::shared_ptr<Device> device, ALCcontext* context)
    : device(std::move(device)), context(context) {
    const Api& al = api();
    ALCdevice* dev = this->device->device;
    // Per-thread contexts are used only if the device reports the extension and both functions
    // resolved. Otherwise make_current uses the process-wide current context.
    thread_local_ = al.alcIsExtensionPresent(dev, "ALC_EXT_thread_local_context") &&
                    al.alcSetThreadContext && al.alcGetThreadContext;
    // Must come before the alIsExtensionPresent and alGetProcAddress calls below, which act on the
    // current context.
    make_current();
    if (al.alIsExtensionPresent("AL_SOFT_deferred_updates")) {
        defer_updates_ =
            reinterpret_cast<LPALDEFERUPDATESSOFT>(al.alGetProcAddress("alDeferUpdatesSOFT"));
        process_updates_ =
            reinterpret_cast<LPALPROCESSUPDATESSOFT>(al.alGetProcAddress("alProcessUpdatesSOFT"));
        // Both functions or neither, so a deferral never starts without a matching process call.
        if (!defer_updates_ || !process_updates_) defer_updates_ = process_updates_ = nullptr;
    }
}

Context::~Context() {
    const Api& al = api();
    // A context is destroyed only once nothing has it current.
    if (thread_local_ && al.alcGetThreadContext() == context) al.alcSetThreadContext(nullptr);
    if (al.alcGetCurrentContext() == context) al.alcMakeContextCurrent(nullptr);
    al.alcDestroyContext(context);
}

void Context::make_current() const {
    const Api& al = api();
    // Queries before setting, so the repeated calls from Source and Buffer destructors usually
    // cost only one query.
    if (thread_local_) {
        if (al.alcGetThreadContext() != context) al.alcSetThreadContext(context);
    } else if (al.alcGetCurrentContext() != context) {
        al.alcMakeContextCurrent(context);
    }
}

void Context::defer_updates() const {
    if (defer_updates_) defer_updates_();
}

void Context::process_updates() const {
    if (process_updates_) process_updates_();
}

Source::~Source() {
    // alDeleteSources acts on the current context, so this source's context is made current first.
    // The Buffer destructor below does the same for buffers.
    context->make_current();
    context->api().alDeleteSources(1, &name);
}

Buffer::~Buffer() {
    context->make_current();
    context->api().alDeleteBuffers(1, &name);
}

} // namespace orvane::openal
