/*
 * Pairs xcb requests with their replies and hands each reply over as an owning pointer, null where
 * the request failed, so callers test it before reading.
 */
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

// What the X11 parts of the program share: replies freed as xcb asks, atoms by name, and the
// properties of a window.

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, FreeReply>;

template <std::size_t count>
std::array<xcb_atom_t, count> internAtoms(xcb_connection_t* connection,
                                          const std::array<const char*, count>& names) {
    // All requests go out before the first reply is awaited, so eight names cost about one round
    // trip, not eight.
    std::array<xcb_intern_atom_cookie_t, count> cookies{};
    for (std::size_t atom = 0; atom < count; ++atom)
        cookies[atom] =
            xcb_intern_atom(connection, 0, uint16_t(std::strlen(names[atom])), names[atom]);
    std::array<xcb_atom_t, count> atoms{};
    for (std::size_t atom = 0; atom < count; ++atom) {
        const ReplyPointer<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection, cookies[atom], nullptr));
        // A failed name keeps its slot, so the other indexes still hold.
        atoms[atom] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return atoms;
}

// length counts 32-bit units: 64 allows 256 bytes. A missing property gives a reply of format 0,
// not null.
inline ReplyPointer<xcb_get_property_reply_t> property(xcb_connection_t* connection,
                                                       xcb_window_t window, xcb_atom_t name,
                                                       xcb_atom_t type, uint32_t length) {
    return ReplyPointer<xcb_get_property_reply_t>(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, length), nullptr));
}
