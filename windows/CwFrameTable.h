#pragma once
// The CW Decoder window's table of frames: one row a frame, with where it
// came from. A model for a view, so that thousands of frames cost no widget.

#include "FoundFrame.h"

#include <QAbstractTableModel>
#include <QString>
#include <QTextCharFormat>
#include <QTextDocument>
#include <functional>
#include <vector>

namespace quenlar {

// A character the decoder is less sure of than this is shown as doubtful.
constexpr float DoubtfulBelow = 0.5f;

// How sure the decoder is of a character as heard: its frame's own
// confidence where its frame gave it (read with its pass or not), the
// pass's where the pass supplied it.
float heardConfidence(const cw::FrameCharacter &character);
// "Doubtful: 8, or 3 (40 % sure)": what a doubtful character's mark says.
QString doubtText(const cw::FrameCharacter &character);
// "From the pass: 7 (85 % sure), the frame alone heard 4 (60 % sure)": what
// the mark of a character the pass supplied says.
QString passText(const cw::FrameCharacter &character);

// The decoded text's frame headings ("Frame at 10:15:01 UTC: ", bold) are
// written in this format, which keeps the frame's clock time, so that a
// change of the clock can write each again.
QTextCharFormat headingFormat(const FoundFrame &found);
// Each heading of `document` with a clock time written anew on the clock now
// chosen; headings without one stay as they are. `moved(end, by)` is told,
// from the last heading to the first, that what stood from `end` on (the
// heading's old end) moved by `by` characters.
void refreshHeadings(QTextDocument &document, const std::function<void(int end, int by)> &moved);

class CwFrameTable : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        TimeColumn,
        SpacecraftColumn,
        FirstGroupColumn,
        SourceColumn = FirstGroupColumn + cw::GroupCount,
        ColumnCount
    };

    // Its times follow the clock the user chose (ShownClock).
    explicit CwFrameTable(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void add(const std::vector<FoundFrame> &frames);
    // A live frame: a provisional one is added, or replaces the row it was
    // shown in before; a confirmed one takes the place of its provisional
    // row, or is added where it had none.
    void show(const FoundFrame &found);
    // A provisional frame taken back: its row goes.
    void withdraw(long long provisionalId);
    // The frames as their pass read them: each row whose frame is among
    // them (the same source and start) takes its characters from there.
    void takePass(const std::vector<FoundFrame> &read);
    // All rows give way to `frames` (a decode's, some found anew).
    void replaceAll(const std::vector<FoundFrame> &frames);
    void clear();
    const std::vector<FoundFrame> &frames() const { return m_frames; }

private:
    // The row of the provisional frame of that number, or -1.
    int provisionalRow(long long provisionalId) const;

    std::vector<FoundFrame> m_frames;
};

} // namespace quenlar
