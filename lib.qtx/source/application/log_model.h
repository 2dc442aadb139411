#pragma once

// TLogModel: the one process-wide list of log messages that the log pane
// shows. The application logs, the logger's window hook, the help system and
// the scripts add messages from any thread; every change happens on the main
// thread, where additions from other threads arrive as queued calls. Views
// see a fixed row count (the capacity), so an addition only reports the rows
// it filled and never inserts rows.

#include <QtCore/QAbstractTableModel>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

struct TLogModelEntry
{
    int32_t type = 0; // ELogMessType
    QString text;

    friend bool operator==(const TLogModelEntry&, const TLogModelEntry&) = default;
};

// The values of the settings group "LogModel"; process-wide, main thread.
struct TLogModelSettings
{
    bool showInfos = true;    // "shi"
    bool showWarnings = true; // "shw"
    bool showErrors = true;   // "she"
    int32_t con = 0;          // "con": kept with the group
};
TLogModelSettings& LogModelSettings();
// Marks the group changed, so that it is written back.
void MarkLogModelSettingsChanged();

class TLogModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kRowCapacity = 100000;

    TLogModel();
    ~TLogModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Main thread. A batch that does not fit the capacity is dropped whole.
    void appendBatch(const QList<TLogModelEntry>& batch);
    void clear();

    const QList<TLogModelEntry>& visibleEntries() const { return m_visible; }
    const QList<TLogModelEntry>& allEntries() const { return m_all; }
    bool hasWarnings() const { return m_hasWarnings; }
    bool hasErrors() const { return m_hasErrors; }

signals:
    void signalNewItemNumber(int count);
    void signalHasWarnings(bool has);
    void signalHasErrors(bool has);

private:
    QList<TLogModelEntry> m_visible;
    QList<TLogModelEntry> m_all;
    bool m_hasWarnings = false;
    bool m_hasErrors = false;
};

// The one model; it exists from the program's static initialisation on.
TLogModel& TheLogModel();

// Any thread: never waits for the main thread.
void AddLogModelEntry(int type, const QString& text);
// Only when the logging switches "logging" and "logWindow" are both on.
void AddLogModelEntryIfLogWindow(int type, const QString& text);
// Any thread; from another thread the clearing is queued to the main thread.
void ClearLogModel();
