#pragma once
// Loads the app's QML design (module Quorrel, qrc:/Quorrel/Main.qml) for a main screen object.
//
// The root window's required property `screen` is set to `screen` as an initial property, so every
// item binds to its element from the first frame. The engine must be destroyed before `screen`
// (QML would otherwise evaluate bindings against a dead object). Main thread only.

#include <QQmlApplicationEngine>

class QQuickWindow;

namespace quorrel::design {

inline constexpr const char* kMainUrl = "qrc:/Quorrel/Main.qml";

// Returns the window, or nullptr when the design failed to load (the QML errors are logged).
QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine, QObject& screen);

// After the language changed: the QML's own texts and those the screen's elements hold, shown anew.
void retranslate(QQmlEngine& engine, QObject& screen);

} // namespace quorrel::design
