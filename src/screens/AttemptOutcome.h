#pragma once
// The outcome of one sign-in or registration attempt, as the backend reports it.
//
// The backend may report from a thread of its own; the screens read the outcome on the main loop.
// A report stores its text and its flag together under one lock, so a reader that sees the flag
// always sees the text that came with it. All methods are thread-safe.

#include <QString>

#include <mutex>

namespace quorrel::screens {

class AttemptOutcome {
public:
    // Forget any earlier outcome; called when a new attempt starts.
    void clear();
    void reportOK(const QString& text = {});
    void reportKO(const QString& text);

    [[nodiscard]] bool ok() const;
    [[nodiscard]] bool ko() const;
    // The text of the last report (empty before any).
    [[nodiscard]] QString text() const;

private:
    mutable std::mutex _mutex;
    bool _ok = false;
    bool _ko = false;
    QString _text;
};

} // namespace quorrel::screens
