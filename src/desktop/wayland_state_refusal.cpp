#include "wayland_state_refusal.h"

#include <QGuiApplication>
#include <QWindow>

#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// From the xdg-shell protocol: xdg_toplevel's requests to leave a state, and the states.
constexpr uint32_t unsetMaximizedRequest = 10;
constexpr uint32_t unsetFullscreenRequest = 12;
constexpr uint32_t maximizedState = 1;
constexpr uint32_t fullscreenState = 2;

// The events of xdg-shell version 2, the one Qt 6.4 binds, in the order of its listeners.
struct ToplevelListener {
    void (*configure)(void* data, wl_proxy* toplevel, int32_t width, int32_t height,
                      wl_array* states);
    void (*close)(void* data, wl_proxy* toplevel);
};
struct SurfaceListener {
    void (*configure)(void* data, wl_proxy* surface, uint32_t serial);
};

struct Refusal {
    QWindow* window = nullptr;
    wl_display* display = nullptr;
    wl_proxy* toplevel = nullptr;
    wl_proxy* surface = nullptr;
    const ToplevelListener* qtToplevel = nullptr;
    const SurfaceListener* qtSurface = nullptr;
    // The round trip after asking the compositor to take a state back, and the latest configure
    // held back from Qt meanwhile.
    wl_callback* answer = nullptr;
    std::optional<std::pair<int32_t, int32_t>> heldSize;
    std::vector<uint32_t> heldStates;
    std::optional<uint32_t> heldSerial;
    // The states the compositor kept after being asked to take them back.
    uint32_t conceded = 0;
};

std::vector<std::unique_ptr<Refusal>> refusals;

Refusal* refusalOf(wl_proxy* proxy) {
    const auto found = std::find_if(refusals.begin(), refusals.end(), [proxy](const auto& r) {
        return r->toplevel == proxy || r->surface == proxy;
    });
    return found == refusals.end() ? nullptr : found->get();
}

uint32_t sizedStates(const uint32_t* begin, const uint32_t* end) {
    uint32_t found = 0;
    for (const uint32_t* state = begin; state != end; ++state)
        found |= *state == maximizedState ? 1u : *state == fullscreenState ? 2u : 0u;
    return found;
}

void deliverHeld(Refusal& refusal) {
    if (refusal.heldSize) {
        wl_array states{refusal.heldStates.size() * sizeof(uint32_t),
                        refusal.heldStates.size() * sizeof(uint32_t), refusal.heldStates.data()};
        refusal.qtToplevel->configure(wl_proxy_get_user_data(refusal.toplevel), refusal.toplevel,
                                      refusal.heldSize->first, refusal.heldSize->second, &states);
    }
    if (refusal.heldSerial)
        refusal.qtSurface->configure(wl_proxy_get_user_data(refusal.surface), refusal.surface,
                                     *refusal.heldSerial);
    refusal.heldSize.reset();
    refusal.heldStates.clear();
    refusal.heldSerial.reset();
}

void answered(void* data, wl_callback* callback, uint32_t) {
    wl_callback_destroy(callback);
    auto& refusal = *static_cast<Refusal*>(data);
    refusal.answer = nullptr;
    // Whatever the compositor still holds the window in after answering, it insists on.
    refusal.conceded |= sizedStates(refusal.heldStates.data(),
                                    refusal.heldStates.data() + refusal.heldStates.size());
    deliverHeld(refusal);
}

constexpr wl_callback_listener answerListener{answered};

void toplevelConfigured(void* data, wl_proxy* toplevel, int32_t width, int32_t height,
                        wl_array* states) {
    Refusal& refusal = *refusalOf(toplevel);
    const auto* begin = static_cast<const uint32_t*>(states->data);
    const auto* end = begin + states->size / sizeof(uint32_t);
    const uint32_t sized = sizedStates(begin, end);
    if (!refusal.answer && !(sized & ~refusal.conceded)) {
        refusal.conceded &= sized;
        refusal.qtToplevel->configure(data, toplevel, width, height, states);
        return;
    }
    refusal.heldSize = std::pair(width, height);
    refusal.heldStates.assign(begin, end);
    if (refusal.answer)
        return;
    const uint32_t version = wl_proxy_get_version(toplevel);
    if (sized & ~refusal.conceded & 1u)
        wl_proxy_marshal_flags(toplevel, unsetMaximizedRequest, nullptr, version, 0);
    if (sized & ~refusal.conceded & 2u)
        wl_proxy_marshal_flags(toplevel, unsetFullscreenRequest, nullptr, version, 0);
    refusal.answer = wl_display_sync(refusal.display);
    wl_callback_add_listener(refusal.answer, &answerListener, &refusal);
    wl_display_flush(refusal.display);
}

void toplevelClosed(void* data, wl_proxy* toplevel) {
    refusalOf(toplevel)->qtToplevel->close(data, toplevel);
}

void surfaceConfigured(void* data, wl_proxy* surface, uint32_t serial) {
    Refusal& refusal = *refusalOf(surface);
    if (refusal.answer)
        refusal.heldSerial = serial;
    else
        refusal.qtSurface->configure(data, surface, serial);
}

constexpr ToplevelListener toplevelListener{toplevelConfigured, toplevelClosed};
constexpr SurfaceListener surfaceListener{surfaceConfigured};

// libwayland offers no way to change the listener of a proxy. Its pointer is the second member
// of every proxy (its wl_object: interface, listener, id); that it is where libwayland says the
// listener is, is checked before it is replaced.
const void** listenerSlot(wl_proxy* proxy) {
    auto** slot = reinterpret_cast<const void**>(proxy) + 1;
    return *slot == wl_proxy_get_listener(proxy) && *slot ? slot : nullptr;
}

} // namespace

void refuseSizedStatesOnWayland(QWindow& window) {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    forgetWaylandWindow(window);
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native)
        return;
    auto* display = static_cast<wl_display*>(native->nativeResourceForWindow("display", &window));
    auto* toplevel =
        static_cast<wl_proxy*>(native->nativeResourceForWindow("xdg_toplevel", &window));
    auto* surface = static_cast<wl_proxy*>(native->nativeResourceForWindow("xdg_surface", &window));
    if (!display || !toplevel || !surface)
        return;
    const void** toplevelSlot = listenerSlot(toplevel);
    const void** surfaceSlot = listenerSlot(surface);
    if (!toplevelSlot || !surfaceSlot)
        return;
    auto refusal = std::make_unique<Refusal>();
    refusal->window = &window;
    refusal->display = display;
    refusal->toplevel = toplevel;
    refusal->surface = surface;
    refusal->qtToplevel = static_cast<const ToplevelListener*>(*toplevelSlot);
    refusal->qtSurface = static_cast<const SurfaceListener*>(*surfaceSlot);
    refusals.push_back(std::move(refusal));
    *toplevelSlot = &toplevelListener;
    *surfaceSlot = &surfaceListener;
}

void forgetWaylandWindow(QWindow& window) {
    // The surface itself is Qt's, and may be gone already: only the round trip is the program's.
    std::erase_if(refusals, [&window](const auto& refusal) {
        if (refusal->window != &window)
            return false;
        if (refusal->answer)
            wl_callback_destroy(refusal->answer);
        return true;
    });
}
