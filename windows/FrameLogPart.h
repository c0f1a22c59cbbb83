#pragma once
// What the Frame Log window adds to the Frames window: it follows the log
// while open (frames logged meanwhile, by this program or by quenlar-decode,
// join the table), a Refresh by hand, each frame's Kind and a filter by it,
// and deleting chosen frames or all of a source's, with an undo while the
// window stays open.

#include "FrameLog.h"
#include "LogEdit.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QPushButton;
class QTimer;
class TForm11;

namespace quenlar {

class FrameLogPart : public QObject {
    Q_OBJECT
public:
    explicit FrameLogPart(TForm11 &window);
    ~FrameLogPart() override;

    // Asks the user before a delete; by default a question box.
    std::function<bool(const QString &question)> confirm;

    // The kinds the filter lets through.
    void applyTo(framelog::LogFilter &filter) const;
    // The log was read afresh into the table: these are its rows.
    void loaded(std::vector<framelog::LogEntry> entries);
    // The window closed: what was deleted stays deleted.
    void closed();
    // Looks for frames logged since the table was filled; true when it found some.
    bool follow();
    // The CSV with each row's kind in a last column.
    QByteArray withKinds(const QByteArray &csv) const;

    void refreshClick();
    void deleteSelectedClick();
    void deleteSourceClick();
    void undoClick();

    // The controls, for tests.
    QComboBox *kind = nullptr;
    QPushButton *refresh = nullptr, *deleteSelected = nullptr, *deleteSource = nullptr, *undo = nullptr;

private:
    std::vector<int> chosenRows() const;
    void removed(framelog::Removed removed);
    QString kindText(int row) const;

    TForm11 &m_window;
    std::vector<framelog::LogEntry> m_entries; // the table's rows
    long long m_lastId = 0;                    // the last frame number looked at
    std::unique_ptr<framelog::FrameLog> m_watch;
    long long m_version = -1;
    std::vector<framelog::Removed> m_undo;
    QTimer *m_timer = nullptr;
};

// The text a kind is shown with: "as heard", "as the pass read it", "read from a file", "pasted".
QString kindText(framelog::Kind kind);

} // namespace quenlar
