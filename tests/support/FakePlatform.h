#pragma once
// A scripted desktop for tests: dialogs answer from a queue, error boxes and
// beeps are recorded, the screen and clock are whatever the test sets.

#include "Platform.h"

#include <QDateTime>
#include <QList>
#include <QSize>
#include <QStringList>
#include <optional>

namespace quenlar::test {

class FakePlatform : public Platform {
public:
    FakePlatform();
    ~FakePlatform() override;

    void showError(const QString &message) override { errors.append(message); }
    void beep() override { ++beeps; }
    std::optional<QString> openFileName(QWidget *, const FileDialogSettings &s) override;
    std::optional<QString> saveFileName(QWidget *, const FileDialogSettings &s) override;
    QSize screenSize() override { return screen; }
    int screenLogicalDpi() override { return dpi; }
    QDateTime now() override { return clock.isValid() ? clock : QDateTime::currentDateTime(); }
    std::unique_ptr<QPrinter> defaultPrinter() override;
    void endProgram(int exitCode) override { endedWith = exitCode; }

    // Answers for the next dialogs; std::nullopt means "Cancel".
    QList<std::optional<QString>> dialogAnswers;
    QList<FileDialogSettings> dialogsShown;
    QStringList errors;
    int beeps = 0;
    QSize screen{800, 600};
    int dpi = 96;
    QDateTime clock;
    // When set, the default printer prints into this PDF file.
    QString printerPdf;
    std::optional<int> endedWith;
};

} // namespace quenlar::test
