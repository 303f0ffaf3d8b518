/*
 * Holds the result of an attempt behind one mutex, so threads can report and poll it. A report
 * sets text and flag under one lock; flags stay set until clear(), which belongs before a new
 * attempt.
 */
#include "screens/AttemptOutcome.h"

namespace quorrel::screens {

void AttemptOutcome::clear()
{
    std::lock_guard lock(_mutex);
    _ok = false;
    _ko = false;
    _text.clear();
}

void AttemptOutcome::reportOK(const QString& text)
{
    std::lock_guard lock(_mutex);
    _text = text;
    _ok = true;
}

void AttemptOutcome::reportKO(const QString& text)
{
    std::lock_guard lock(_mutex);
    _text = text;
    _ko = true;
}

bool AttemptOutcome::ok() const
{
    std::lock_guard lock(_mutex);
    return _ok;
}

bool AttemptOutcome::ko() const
{
    std::lock_guard lock(_mutex);
    return _ko;
}

QString AttemptOutcome::text() const
{
    std::lock_guard lock(_mutex);
    return _text;
}

} // namespace quorrel::screens
