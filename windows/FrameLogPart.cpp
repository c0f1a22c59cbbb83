/*
 * Adds to the frames window a row of controls that filter the stored log by kind, reload it,
 * delete from it and undo deletions, and follows the log while the window is open. A full load
 * ends in loaded(), which keeps one entry per table row and starts a timer; each tick runs
 * follow(), which appends the frames logged since. Deletions and undo write to the log and then
 * have the window read it anew. The entries must stay in step with the table's rows, since the
 * Kind column, the deletions and the export all find an entry by its row number.
 */
#include "FrameLogPart.h"

#include "Failure.h"
#include "FrameLogger.h"
#include "FramesUnit11.h"
#include "HandlerWiring.h"
#include "ui_FramesUnit11.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <set>

namespace quenlar {

namespace {

// How often an open window looks at the log: a look costs one small query.
constexpr int FollowMs = 1000;
// More new frames than this are read with the whole log, off the GUI thread.
constexpr int FollowedAtOnce = 20000;

// The filter's choices, and the kinds each lets through.
struct KindChoice {
    const char *text;
    std::vector<framelog::Kind> kinds;
};
const std::vector<KindChoice> &kindChoices()
{
    using framelog::Kind;
    // The combo box lists these in this order and applyTo() picks by the same index. The empty
    // list of "All kinds" names no kind to restrict to.
    static const std::vector<KindChoice> choices{{"All kinds", {}}, {"As heard", {Kind::Decoded, Kind::Live}},
        {"As the pass read it", {Kind::Pass}}, {"Read from a file", {Kind::Read}}, {"Pasted", {Kind::Pasted}}};
    return choices;
}

std::string logPath()
{
    return QFile::encodeName(frameLogPath()).toStdString();
}

void appendRow(telemetry::FrameSeries &series, const framelog::LogRow &row)
{
    // The clock time wins where a row has both times; a row with neither gets a default FrameTime.
    const telemetry::FrameTime time = row.utcMs ? telemetry::FrameTime{telemetry::FrameTime::Clock, *row.utcMs}
        : row.recordingMs ? telemetry::FrameTime{telemetry::FrameTime::Recording, *row.recordingMs}
                          : telemetry::FrameTime{};
    const QString source = QString::fromUtf8(row.source.data(), qsizetype(row.source.size()));
    // A row with stored groups is appended from them, together with its spacecraft; the raw text
    // is used only where there are none.
    if (!row.groups.empty())
        series.appendGroups(
            QByteArrayView(row.groups.data(), qsizetype(row.groups.size())), row.spacecraft, time, source);
    else
        series.appendLine(QByteArrayView(row.text.data(), qsizetype(row.text.size())), time, source);
}

} // namespace

// Decoded and Live share one text, as they share one choice in the filter. Read leaves the switch,
// so a value outside the list also ends at the last text.
QString kindText(framelog::Kind kind)
{
    switch (kind) {
    case framelog::Kind::Decoded:
    case framelog::Kind::Live:
        return QStringLiteral("as heard");
    case framelog::Kind::Pass:
        return QStringLiteral("as the pass read it");
    case framelog::Kind::Pasted:
        return QStringLiteral("pasted");
    case framelog::Kind::Read:
        break;
    }
    return QStringLiteral("read from a file");
}

FrameLogPart::FrameLogPart(TForm11 &window)
    : QObject(&window)
    , m_window(window)
{
    confirm = [this](const QString &question) {
        return QMessageBox::question(&m_window, QStringLiteral("Frame Log"), question) == QMessageBox::Yes;
    };
    // A row of its own below the filters, so that the window stays as narrow as before.
    auto *actions = new QWidget(&m_window);
    actions->setObjectName(QStringLiteral("LogActions"));
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(m_window.ui->LogFiltersLayout->contentsMargins());
    auto *label = new QLabel(QStringLiteral("Kind:"), actions);
    kind = new QComboBox(actions);
    kind->setAccessibleName(QStringLiteral("Kind"));
    label->setBuddy(kind);
    for (const KindChoice &choice : kindChoices())
        kind->addItem(QString::fromLatin1(choice.text));
    refresh = new QPushButton(QStringLiteral("Refresh"), actions);
    refresh->setToolTip(QStringLiteral("Read the frame log again"));
    deleteSelected = new QPushButton(QStringLiteral("Delete Frames…"), actions);
    deleteSelected->setToolTip(QStringLiteral("Delete the frames chosen in the table from the log"));
    deleteSource = new QPushButton(QStringLiteral("Delete Source…"), actions);
    deleteSource->setToolTip(QStringLiteral("Delete every frame of the chosen frame's source from the log"));
    undo = new QPushButton(QStringLiteral("Undo Delete"), actions);
    undo->setEnabled(false);
    row->addWidget(label);
    row->addWidget(kind);
    row->addStretch(1);
    for (QPushButton *button : {refresh, deleteSelected, deleteSource, undo})
        row->addWidget(button);
    QBoxLayout *main = m_window.ui->MainLayout;
    main->insertWidget(main->indexOf(m_window.ui->LogFilters) + 1, actions);

    // Connected only after the choices are in: the first addItem moves the index from -1 to 0,
    // which would otherwise ask the window for a load during construction.
    onSignal(kind, &QComboBox::currentIndexChanged, this, [this] { m_window.showLog(); });
    onClick(refresh, this, [this] { refreshClick(); });
    onClick(deleteSelected, this, [this] { deleteSelectedClick(); });
    onClick(deleteSource, this, [this] { deleteSourceClick(); });
    onClick(undo, this, [this] { undoClick(); });

    m_window.frames.setExtraColumn(QStringLiteral("Kind"), [this](int row) { return kindText(row); });
    m_timer = new QTimer(this);
    m_timer->setInterval(FollowMs);
    connect(m_timer, &QTimer::timeout, this, [this] { guarded([this] { follow(); }); });
}

FrameLogPart::~FrameLogPart() = default;

// A row without an entry gives an empty text instead of reading past the end.
QString FrameLogPart::kindText(int row) const
{
    return row >= 0 && std::size_t(row) < m_entries.size() ? quenlar::kindText(m_entries[std::size_t(row)].kind)
                                                           : QString();
}

void FrameLogPart::applyTo(framelog::LogFilter &filter) const
{
    // A combo box without a choice has index -1, which is taken as 0, "All kinds".
    filter.kinds = kindChoices()[std::size_t(std::max(kind->currentIndex(), 0))].kinds;
}

void FrameLogPart::loaded(std::vector<framelog::LogEntry> entries)
{
    m_entries = std::move(entries);
    m_lastId = 0;
    // The highest id, whatever order the entries come in: ids 7, 12, 9 give 12, and follow() reads
    // on from there. An empty log leaves 0.
    for (const framelog::LogEntry &entry : m_entries)
        m_lastId = std::max(m_lastId, entry.id);
    m_timer->start();
}

// Lets go of the log and forgets the deletions, so undo reaches back only to when the window was
// last closed. Version -1 makes the next look read again.
void FrameLogPart::closed()
{
    m_timer->stop();
    m_watch.reset();
    m_version = -1;
    m_undo.clear();
    undo->setEnabled(false);
}

// Returns true when rows were appended or a full load was asked for. It only ever adds: a frame
// deleted from the log by other means keeps its row until the next full load.
bool FrameLogPart::follow()
{
    if (!m_window.isVisible() || m_window.loading())
        return false;
    try {
        if (!m_watch) {
            if (!QFile::exists(frameLogPath()))
                return false;
            m_watch = std::make_unique<framelog::FrameLog>(logPath(), framelog::FrameLog::ReadOnly);
        }
        // The first look always reads: the log may have changed since it was read.
        const long long version = framelog::dataVersion(*m_watch);
        if (version == m_version)
            return false;
        m_version = version;
        // The new rows, kept: their texts live only while they are read.
        struct Owned {
            framelog::LogRow row;
            std::string groups, text, source;
        };
        std::vector<Owned> rows;
        bool many = false;
        framelog::readSince(*m_watch, m_lastId, m_window.logFilter(), [&](const framelog::LogRow &row) {
            // 20000 new rows are still appended here; the 20001st stops the reading and the whole
            // log is loaded instead, with m_lastId untouched.
            if (rows.size() >= std::size_t(FollowedAtOnce)) {
                many = true;
                return false;
            }
            rows.push_back({row, std::string(row.groups), std::string(row.text), std::string(row.source)});
            return true;
        });
        if (many) {
            m_window.showLog();
            return true;
        }
        if (rows.empty())
            return false;
        m_window.frames.appendWith(int(rows.size()), [&](telemetry::FrameSeries &series) {
            for (Owned &owned : rows) {
                // The views are pointed at the copies only now that the vector has stopped
                // growing: moving a short string moves its characters too, which would leave an
                // earlier view dangling.
                owned.row.groups = owned.groups;
                owned.row.text = owned.text;
                owned.row.source = owned.source;
                appendRow(series, owned.row);
                // One entry for each row appended, in the same order, keeps row numbers and
                // entries matched.
                m_entries.push_back(
                    {owned.row.id, owned.row.kind, owned.row.utcMs.has_value(), owned.row.utcMs.value_or(0)});
                m_lastId = std::max(m_lastId, owned.row.id);
            }
        });
    } catch (const framelog::FrameLogError &) {
        // A log not there or not readable now: looked at again at the next tick.
        m_watch.reset();
        return false;
    }
    m_window.framesFollowed();
    return true;
}

// The chosen rows from top to bottom, as the selection itself may come in any order.
// deleteSourceClick() takes the first unchecked, so an empty choice has to end in fail().
std::vector<int> FrameLogPart::chosenRows() const
{
    std::vector<int> rows;
    for (const QModelIndex &index : m_window.ui->FramesTable->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    if (rows.empty())
        fail(QStringLiteral("Choose frames in the table first."));
    return rows;
}

void FrameLogPart::refreshClick()
{
    m_window.showLog();
}

void FrameLogPart::deleteSelectedClick()
{
    const std::vector<int> rows = chosenRows();
    const QString what = rows.size() == 1
        ? QStringLiteral("the frame chosen")
        : QStringLiteral("the %1 frames chosen").arg(QLocale().toString(qlonglong(rows.size())));
    if (!confirm(QStringLiteral("Delete %1 from the frame log?").arg(what)))
        return;
    std::vector<long long> ids;
    for (int row : rows)
        if (std::size_t(row) < m_entries.size())
            ids.push_back(m_entries[std::size_t(row)].id);
    framelog::FrameLog log(logPath());
    removed(framelog::removeFrames(log, ids));
}

// With several rows chosen, only the topmost one's source counts.
void FrameLogPart::deleteSourceClick()
{
    const std::vector<int> rows = chosenRows();
    const QString source = m_window.frames.series().sourceName(rows.front());
    if (!confirm(QStringLiteral("Delete every frame of \"%1\" from the frame log?").arg(source)))
        return;
    framelog::FrameLog log(logPath());
    removed(framelog::removeSource(log, QFile::encodeName(source).toStdString()));
}

// A deletion that removed nothing adds no undo step, but the table is read again all the same.
void FrameLogPart::removed(framelog::Removed removed)
{
    if (!removed.empty())
        m_undo.push_back(std::move(removed));
    undo->setEnabled(!m_undo.empty());
    m_window.showLog();
}

void FrameLogPart::undoClick()
{
    if (m_undo.empty())
        return;
    framelog::FrameLog log(logPath());
    framelog::restore(log, m_undo.back());
    // Dropped only after restore() has returned, so a restore that throws leaves the step to be
    // tried again. The latest deletion comes back first.
    m_undo.pop_back();
    undo->setEnabled(!m_undo.empty());
    m_window.showLog();
}

// Adds a Kind column to an exported table whose rows stand in the order of m_entries.
// "Time,Source", CR LF, "1,a", CR LF becomes "Time,Source,Kind", CR LF, "1,a,pasted", CR LF if the
// first entry was pasted. A last row without CR LF gets no kind.
QByteArray FrameLogPart::withKinds(const QByteArray &csv) const
{
    // A row ends at CR LF outside quotes; the head first, then a row a frame.
    QByteArray out;
    // Room for the longest kind, 19 characters and its comma, in each row, and for the head's
    // ",Kind".
    out.reserve(csv.size() + qsizetype(m_entries.size()) * 24 + 8);
    bool quoted = false;
    long long row = -1;
    for (qsizetype at = 0; at < csv.size(); ++at) {
        const char c = csv[at];
        // A doubled quote inside a quoted field flips this twice and so leaves it as it was.
        if (c == '"')
            quoted = !quoted;
        if (!quoted && c == '\r' && at + 1 < csv.size() && csv[at + 1] == '\n') {
            out += ',';
            out += row < 0 ? QByteArray("Kind") : kindText(int(row)).toUtf8();
            ++row;
        }
        out += c;
    }
    return out;
}

} // namespace quenlar
