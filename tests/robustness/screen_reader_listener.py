#!/usr/bin/python3
"""Listens on the screen reader's bus as a screen reader does: for the changes of every control
and for every key, which Qt's bridge then hands to the registry before the window takes it.
Prints "listening" once registered, then "key KEYSYM" for each key pressed (Qt's bridge names
only some keys, but gives each its X keysym) and "event TYPE" for each change, as they come.

Run it inside the session bus the program uses; it runs until it is ended.
"""

import pyatspi


def on_key(event):
    if event.type == pyatspi.KEY_PRESSED_EVENT:
        print("key", event.id, flush=True)
    # Never consumed: the window takes every key as it would without a screen reader.
    return False


def on_change(event):
    print("event", event.type, flush=True)


pyatspi.Registry.registerEventListener(on_change, "object:", "window:", "focus:")
pyatspi.Registry.registerKeystrokeListener(
    on_key, kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT),
    mask=pyatspi.allModifiers())
print("listening", flush=True)
pyatspi.Registry.start()
