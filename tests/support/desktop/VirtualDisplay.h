#pragma once
// A virtual X display for tests that need a desktop: the app's end-to-end runs and a notification
// daemon. Use from the test's thread.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <filesystem>

namespace quorrel::test {

// Xvfb on a free display, chosen by the server itself (-displayfd), open only to clients holding
// its cookie (XAUTHORITY=authority()).
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    [[nodiscard]] bool running() const { return !_name.isEmpty(); }
    [[nodiscard]] const QString& name() const { return _name; } // ":N"
    [[nodiscard]] const QString& authority() const { return _authority; }
    // Saves the whole screen as PNG with ImageMagick's import; false when it fails.
    [[nodiscard]] bool screenshot(const std::filesystem::path& file) const;

private:
    QTemporaryDir _authorityFolder;
    QString _authority;
    QString _cookie;
    QProcess _xvfb;
    QString _name;
};

} // namespace quorrel::test
