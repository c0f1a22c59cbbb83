/*
 * Holds the found frames as table rows and gives the view their text, colour, font and tooltip. It
 * also words the doubtful and pass-supplied characters, for the window's text as well, and
 * rewrites the clock times in that text's headings. Rows stand in the order they were added: a
 * provisional row is found again by its id, then replaced or withdrawn, while takePass() and
 * replaceAll() bring in later readings. Each change to m_frames is announced through the model's
 * signals, without which the view would show stale rows.
 */
#include "CwFrameTable.h"

#include "DecoderText.h"
#include "ShownClock.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace quenlar {

namespace {
// The group's doubtful characters, each described; empty when none is.
QStringList doubts(const cw::FrameGroup &group)
{
    QStringList list;
    // A group that was not heard has no doubts to list; data() shows it as "-".
    if (!group.present)
        return list;
    for (const cw::FrameCharacter &c : group.characters)
        if (heardConfidence(c) < DoubtfulBelow)
            list.append(doubtText(c));
    return list;
}

// The group's characters that its pass supplied, each described.
QStringList fromPass(const cw::FrameGroup &group)
{
    QStringList list;
    if (!group.present)
        return list;
    for (const cw::FrameCharacter &c : group.characters)
        if (c.fromPass)
            list.append(passText(c));
    return list;
}
} // namespace

// The confidence by which a character is judged doubtful. One the pass supplied is judged by the
// pass's figure; one the frame heard itself keeps the frame's own figure, so with 0.4 alone and
// 0.9 after the pass it still counts as 0.4. A negative aloneConfidence means there is no separate
// figure.
float heardConfidence(const cw::FrameCharacter &character)
{
    return character.fromPass || character.aloneConfidence < 0 ? character.confidence : character.aloneConfidence;
}

QString doubtText(const cw::FrameCharacter &character)
{
    // Adding a half before cutting off rounds to the nearest: 0.736 gives 74.1 and so 74, 0.734
    // gives 73.9 and so 73.
    const int percent = int(heardConfidence(character) * 100 + 0.5f);
    // A "?" means no second choice, and one equal to the character itself would be no alternative,
    // so both get the shorter text.
    if (character.runnerUp != '?' && character.runnerUp != character.value)
        return QStringLiteral("Doubtful: %1, or %2 (%3 % sure)")
            .arg(QChar::fromLatin1(character.value))
            .arg(QChar::fromLatin1(character.runnerUp))
            .arg(percent);
    return QStringLiteral("Doubtful: %1 (%2 % sure)").arg(QChar::fromLatin1(character.value)).arg(percent);
}

QString passText(const cw::FrameCharacter &character)
{
    const QString pass = QStringLiteral("From the pass: %1 (%2 % sure), the frame alone heard %3")
                             .arg(QChar::fromLatin1(character.value))
                             .arg(int(character.confidence * 100 + 0.5f))
                             .arg(QChar::fromLatin1(character.alone));
    // Without a figure for the frame alone, the text ends at the character it heard.
    if (character.aloneConfidence < 0)
        return pass;
    return pass + QStringLiteral(" (%1 % sure)").arg(int(character.aloneConfidence * 100 + 0.5f));
}

namespace {
// The heading's clock time (ms since 1970) and whether its frame was partial.
constexpr int HeadingClock = QTextFormat::UserProperty + 1;
constexpr int HeadingPartial = QTextFormat::UserProperty + 2;
} // namespace

// The time is stored in milliseconds, free of any time zone, so it can be shown by either clock
// later. A frame without a valid time gets no properties, and refreshHeadings() then leaves its
// heading alone.
QTextCharFormat headingFormat(const FoundFrame &found)
{
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    if (found.heardAt.isValid()) {
        format.setProperty(HeadingClock, found.heardAt.toMSecsSinceEpoch());
        format.setProperty(HeadingPartial, found.frame.partial);
    }
    return format;
}

// Works in two rounds: it first collects the headings, then rewrites them, since changing the text
// while walking its blocks would upset the walk. "moved" is called for each heading whose length
// changed, from the last to the first.
void refreshHeadings(QTextDocument &document, const std::function<void(int end, int by)> &moved)
{
    struct Heading {
        int position, length;
        QTextCharFormat format;
    };
    std::vector<Heading> headings;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().hasProperty(HeadingClock))
                headings.push_back({it.fragment().position(), it.fragment().length(), it.fragment().charFormat()});
    // From the end, so that the positions still to come stay where they were.
    for (auto h = headings.rbegin(); h != headings.rend(); ++h) {
        // Only the time and the partial mark are restored, so frameHeading() must need nothing
        // else for a frame with a clock time; anything more would have to be stored by
        // headingFormat() as well.
        FoundFrame found;
        found.heardAt = QDateTime::fromMSecsSinceEpoch(h->format.property(HeadingClock).toLongLong(), Qt::UTC);
        found.frame.partial = h->format.property(HeadingPartial).toBool();
        const QString text = frameHeading(found);
        QTextCursor cursor(&document);
        cursor.setPosition(h->position);
        cursor.setPosition(h->position + h->length, QTextCursor::KeepAnchor);
        // Replaces the selected old heading. The old format goes with the new text, so its
        // properties are there for the next change of clock.
        cursor.insertText(text, h->format);
        // A heading at 100 with length 20 whose new text has 23 characters reports an end of 120
        // and a shift of 3; a shorter text gives a negative shift.
        if (moved && text.size() != h->length)
            moved(h->position + h->length, int(text.size()) - h->length);
    }
}

CwFrameTable::CwFrameTable(QObject *parent)
    : QAbstractTableModel(parent)
{
    // Only the time column and its heading depend on the clock. An empty table has no last row to
    // name, hence the check.
    connect(&ShownClock::instance(), &ShownClock::changed, this, [this] {
        emit headerDataChanged(Qt::Horizontal, TimeColumn, TimeColumn);
        if (rowCount() > 0)
            emit dataChanged(index(0, TimeColumn), index(rowCount() - 1, TimeColumn));
    });
}

// A flat table: rows have no children, so a valid parent has none.
int CwFrameTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_frames.size());
}

int CwFrameTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Provisional rows are dealt with first. What that part does not return goes on to the general
// code below, so they share its texts and a doubtful group's colour.
QVariant CwFrameTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const FoundFrame &found = m_frames[std::size_t(index.row())];
    const int column = index.column();
    // Not yet confirmed: said in the spacecraft's cell, and the whole row in
    // grey italics.
    if (found.provisional) {
        const bool group = column >= FirstGroupColumn && column < SourceColumn;
        // A doubtful group keeps its own colour, tooltip and underline.
        const bool doubtful = group && !doubts(found.frame.groups[std::size_t(column - FirstGroupColumn)]).isEmpty();
        switch (role) {
        case Qt::FontRole: {
            QFont font;
            font.setItalic(true);
            font.setUnderline(doubtful);
            return font;
        }
        case Qt::ForegroundRole:
            // A doubtful group leaves the switch here and gets its red further down, so grey does
            // not hide the doubt.
            if (!doubtful)
                return QBrush(QColor(0x70, 0x70, 0x70));
            break;
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole:
            // A group's cell goes on to its own tooltip below, which names its doubtful
            // characters.
            if (!group)
                return QStringLiteral("Not yet confirmed: the decoder may still correct or drop this frame.");
            break;
        default:
            break;
        }
    }
    if (column >= FirstGroupColumn && column < SourceColumn) {
        const cw::FrameGroup &group = found.frame.groups[std::size_t(column - FirstGroupColumn)];
        const QStringList doubtful = doubts(group);
        const QStringList passed = fromPass(group);
        switch (role) {
        // A group can carry both marks, "?" before "*"; the window's fixed column width is
        // measured with both.
        case Qt::DisplayRole:
            // Doubtful groups, and those the pass helped, carry a mark in the
            // text too, not colour alone.
            return group.present
                ? QString::fromStdString(group.text()) + (doubtful.isEmpty() ? QString() : QStringLiteral("?"))
                    + (passed.isEmpty() ? QString() : QStringLiteral("*"))
                : QStringLiteral("-");
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole:
            if (!group.present)
                return QStringLiteral("Not heard");
            return doubtful.isEmpty() && passed.isEmpty() ? QVariant()
                                                          : QVariant((passed + doubtful).join(QStringLiteral("; ")));
        // Doubt outranks the pass: a group with both is red, and blue is left for those the pass
        // helped without remaining doubt.
        case Qt::ForegroundRole:
            if (!doubtful.isEmpty())
                return QBrush(QColor(0xc0, 0x30, 0x00));
            return passed.isEmpty() ? QVariant() : QVariant(QBrush(QColor(0x10, 0x50, 0xb0)));
        case Qt::FontRole:
            if (doubtful.isEmpty() && passed.isEmpty())
                return {};
            {
                QFont font;
                font.setUnderline(true);
                return font;
            }
        default:
            return {};
        }
    }
    // Only 12 and 13 are told apart here, so when the pass decided, the frame's calls alone gave
    // the other one: a 13 from the pass is described as 12 alone.
    if (column == SpacecraftColumn && found.frame.spacecraftFromPass
        && (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole))
        return QStringLiteral("From the pass: RS %1, the frame's calls alone RS %2")
            .arg(found.frame.spacecraft)
            .arg(found.frame.spacecraft == 13 ? 12 : 13);
    if (column == SourceColumn && role == Qt::ToolTipRole)
        return found.source; // whole, where the column shortens it
    if (role == Qt::DisplayRole) {
        switch (column) {
        case TimeColumn:
            return timeText(found);
        case SpacecraftColumn:
            return QStringLiteral("RS %1%2%3")
                .arg(found.frame.spacecraft == 13 ? 13 : 12)
                .arg(found.frame.spacecraftFromPass ? QStringLiteral("*") : QString())
                .arg(found.provisional        ? QStringLiteral(" (not yet confirmed)")
                        : found.frame.partial ? QStringLiteral(" (partial)")
                                              : QString());
        case SourceColumn:
            return found.source;
        default:
            return {};
        }
    }
    return {};
}

QVariant CwFrameTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    // The clock's name is asked for on each call, so the headerDataChanged sent by the
    // constructor's handler is enough to renew it.
    if (section == TimeColumn)
        return QStringLiteral("Time (%1)").arg(telemetry::timeHead());
    if (section == SpacecraftColumn)
        return QStringLiteral("Spacecraft");
    if (section == SourceColumn)
        return QStringLiteral("Source");
    // Channels count from 1: the first group column asks for channel 1.
    if (section >= FirstGroupColumn && section < SourceColumn) {
        const std::string_view letters = cw::frameChannelLetters(section - FirstGroupColumn + 1);
        // The length is passed along because a string_view need not end in a null character.
        return QString::fromLatin1(letters.data(), qsizetype(letters.size()));
    }
    return {};
}

void CwFrameTable::add(const std::vector<FoundFrame> &frames)
{
    // An empty list has to stop here, as its last row would come before its first. With 5 rows
    // shown and 3 new ones, the range below is 5 to 7.
    if (frames.empty())
        return;
    beginInsertRows({}, rowCount(), rowCount() + int(frames.size()) - 1);
    m_frames.insert(m_frames.end(), frames.begin(), frames.end());
    endInsertRows();
}

int CwFrameTable::provisionalRow(long long provisionalId) const
{
    // An id of 0 marks a frame that had no provisional row, so there is nothing to look for.
    if (provisionalId == 0)
        return -1;
    // Provisional rows are the latest few.
    for (int row = rowCount() - 1; row >= 0; --row)
        if (m_frames[std::size_t(row)].provisional && m_frames[std::size_t(row)].frame.provisionalId == provisionalId)
            return row;
    return -1;
}

// Serves provisional and confirmed frames alike: one whose id matches a provisional row replaces
// it in place, any other is added at the end.
void CwFrameTable::show(const FoundFrame &found)
{
    const int row = provisionalRow(found.frame.provisionalId);
    if (row < 0) {
        add({found});
        return;
    }
    // The provisional flag is replaced too, so once a confirmed frame is in, the row is no longer
    // found by its id and cannot be withdrawn.
    m_frames[std::size_t(row)] = found;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void CwFrameTable::withdraw(long long provisionalId)
{
    const int row = provisionalRow(provisionalId);
    // An id that is no longer, or never was, in the table is passed over.
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_frames.erase(m_frames.begin() + row);
    endRemoveRows();
}

// Takes over the pass's reading for rows already shown and adds none. Rows without a match stay as
// they are, and so do provisional ones.
void CwFrameTable::takePass(const std::vector<FoundFrame> &read)
{
    bool changed = false;
    for (FoundFrame &shown : m_frames) {
        if (shown.provisional)
            continue;
        // A frame is recognised by its recording, source and start time. The times are compared
        // exactly, so the pass must hand them on unchanged.
        const auto same = std::find_if(read.begin(), read.end(), [&shown](const FoundFrame &f) {
            return f.sourcePath == shown.sourcePath && f.source == shown.source
                && f.frame.startTime == shown.frame.startTime;
        });
        if (same != read.end()) {
            // Only the reading is replaced; the row keeps its source and the time it was heard.
            shown.frame = same->frame;
            changed = true;
        }
    }
    if (changed && rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

// A reset, since the number and order of the rows may both change; the view drops its selection
// with it.
void CwFrameTable::replaceAll(const std::vector<FoundFrame> &frames)
{
    beginResetModel();
    m_frames = frames;
    endResetModel();
}

void CwFrameTable::clear()
{
    beginResetModel();
    m_frames.clear();
    endResetModel();
}

} // namespace quenlar
