#pragma once
// The CW Decoder window's table of frames: one row a frame, with where it
// came from. A model for a view, so that thousands of frames cost no widget.

#include "FoundFrame.h"

#include <QAbstractTableModel>
#include <QString>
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

    using QAbstractTableModel::QAbstractTableModel;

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
