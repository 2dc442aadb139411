#pragma once

// TWaveMarkerControl: the audio-file page of the markers panel. It lists
// the markers of the focused audio file in a sortable table, renames,
// moves, locks and deletes them as undo steps, plays from a marker and
// shares the marker selection with the waveform. TWaveMarkerListModel keeps
// only marker ids: every read looks the id up in the document's current
// markers, so a row whose marker went away is simply empty. Main thread only.

#include "source/audio_objects/views/document_panel_pages.h"
#include "source/markers/marker.h"
#include "source/wave/wave.h"

#include "lib.qtx/source/dialogs/item_views/item_models.h"
#include "lib.qtx/source/docking/main_window.h"
#include "lib.qtx/source/mainwindow/main_workspace_transport.h"

#include <QtCore/QItemSelection>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <functional>

class QGridLayout;
class QItemSelectionModel;
class TTableView;
class TTableViewMementoMap;
class TWaveControl;
class TWaveMarkerControl;

class TWaveMarkerListModel : public TTableModel
{
    Q_OBJECT

public:
    enum EColumn : int {
        k_colPlay = 0,
        k_colType,
        k_colName,
        k_colTime,
        k_colLength,
        k_colChannels,
        k_colLocked,
        k_columnCount,
    };

    explicit TWaveMarkerListModel(TWaveMarkerControl* owner);

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Column -1: the stored column and order; column 0 never sorts.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Lists the markers whose type passes the document's type filter, then sorts.
    void rebuild(int column, int order);
    // Null beyond the rows or when the row's marker is gone.
    TRetainPtr<TMarker> markerAt(int row) const;
    // -1 when the marker is not listed.
    int rowOfMarker(TMarkerId id) const;
    TMarkerId idAt(int row) const { return row >= 0 && row < m_rows.size() ? m_rows[row] : 0; }

    // The type menu's choice for the marker: -1 or its own type does
    // nothing, "Delete" deletes it, another type changes it and switches
    // the type's group on in the document's filter. Whether it changed.
    bool applyTypeChoice(TMarkerId id, int32_t choice);

    int sortColumn() const { return m_sortColumn; }
    int sortOrder() const { return m_sortOrder; }

private:
    TWave* document() const;
    TRetainPtr<TMarker> lookup(TWave& wave, TMarkerId id) const;
    bool moveMarker(TWave& wave, const TMarker& marker, int64_t position);
    bool setMarkerLocked(TWave& wave, const TMarker& marker, bool locked);
    bool renameMarker(TWave& wave, const TMarker& marker, const QString& name);
    bool playFrom(TWave& wave, const TMarker& marker, const QVariant& click);
    void showChannelMenu(TWave& wave, TMarkerId id);

    TWaveMarkerControl* m_owner;
    QList<TMarkerId> m_rows; // display order
    int m_sortColumn = k_colTime;
    int m_sortOrder = 0; // 0 ascending
    int m_refreshBlock = 0; // while above 0 rebuild does nothing
};

class TWaveMarkerControl : public TMainWindow, public ADocumentPanelPage
{
    Q_OBJECT

public:
    explicit TWaveMarkerControl(QWidget* parent = nullptr);
    ~TWaveMarkerControl() override;

    // The panel's change of focused document; another kind clears the list.
    virtual void activatedDocument(TDocument* previous, TDocument* current);

    TWave* document() const { return m_wave; }
    TTableView* table() const { return m_table; }
    TWaveMarkerListModel* model() const { return m_model; }
    QItemSelectionModel* selectionModel() const { return m_selection; }

    void focusTable();
    int rowOfMarker(TMarkerId id) const { return m_model->rowOfMarker(id); }
    void scrollToMarker(TMarkerId id, bool atTop);
    // The current row's marker position; -1 without a current row.
    int64_t currentRowPosition() const;
    // From the current row's marker to the frame before the next row's
    // marker (the file's last frame for the last row); {0, -1} without.
    std::pair<int64_t, int64_t> currentRowRange() const;
    void resetHighlight();
    void highlightPlayedMarker(TMarkerId id);
    TMarkerId highlightedMarker() const { return m_highlighted; }
    // The time-ruler offset of the document's view in frames; 0 without one.
    int64_t timeRulerOrigin() const;
    // The position as the document's view shows times; the frame count
    // without a view.
    QString timeText(int64_t frames) const;

    // The page of the markers panel that holds one; null when none exists.
    static TWaveMarkerControl* instance();

    // Hands the listed markers, in display order, to the chapter generator.
    void generateChapters();
    // The main editing control of the document's view, which carries out
    // the menu's commands; null without one.
    TWaveControl* editingControl() const;

    // What the window asks of the main editing control of the document's
    // first window (the functions start out reaching it); a missing
    // function does nothing (origin and pre-roll 0).
    struct THooks
    {
        std::function<int64_t(TWave&)> timeRulerOrigin;
        // The transport's pre-roll in frames.
        std::function<int64_t(TWave&)> preRoll;
        // Zooms the main control to the frames (last included).
        std::function<void(TWave&, int64_t first, int64_t last)> zoomToRange;
        // Scrolls the main control to show the frame, centring it when hidden.
        std::function<void(TWave&, int64_t position)> showPosition;
        // The control's delete selected markers command.
        std::function<void(TWave&)> deleteSelectedMarkers;
        // Chapters from the markers of the ids, in that order; the window,
        // the document's display name and its sample rate come along.
        std::function<void(QWidget* window, const QString& documentName, TWave& wave, double sampleRate,
                           const QList<TMarkerId>& ids)>
            runChapterGenerator;
    };
    static THooks& hooks();

    // "marker_window", with ".html" on request.
    QString HelpPageName(bool withExtension, QByteArray* latin1 = nullptr) const override;

    // --- ADocumentPanelPage ---
    void focusedDocumentChanged(TDocument* oldDocument, TDocument* newDocument) override;
    QAbstractItemView* pageList() const override;

public slots:
    // Opens the customisation of the window's command bar.
    void _ActCustomizeMarkerMenu();
    // The menu's commands, carried out by the editing control; disabled
    // without one.
    void _ActSelectedAllMarkers();
    void _ActSelectMarkersInRange();
    void _ActInvertMarkerSelection();
    void _ActDeselectMarkers();
    void _ActDeleteSelectedMarkers();
    void _ActGenerateChapters();
    void _ActMarkerNaming();
    void _ActLockMarker();
    void _ActMarkerFollowPlayback();
    void _ActFilterGenericMarker();
    void _ActFilterRegionMarkers();
    void _ActFilterLoopMarkers();
    // The transport's play request: "QueryHint" only names what would play;
    // the same text again while the file plays stops it.
    QString _Play(const QString& hint, FPlayRangeOptions mode);
    QString _Play(const QString& hint) { return _Play(hint, 0); }
    void _MarkerChange();
    void _UpdatedSourceSelection();
    void _RowHeaderClicked(int row);
    void _OnUpdatedSelectionModel();
    void _OnCurrentMarkerChange(const QModelIndex& current);
    void _EditMarkerName(TMarkerId id);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void detach();
    // The menu bar and the command bar above the table.
    void buildBars(QWidget* central, QGridLayout* grid);
    void forwardCommand(const char* slot);

    TTableView* m_table = nullptr;
    TWaveMarkerListModel* m_model = nullptr;
    QItemSelectionModel* m_selection = nullptr;
    TTableViewMementoMap* m_mementos = nullptr;
    QSet<const void*> m_sizedDocuments; // columns already sized to their contents
    QPointer<TWave> m_wave;
    QMetaObject::Connection m_timeFormatConnection; // the view's, repaints the times
    int m_reentrance = 0; // raised while this window changes either selection
    TMarkerId m_highlighted = 0;
};

// The lock flag of the marker as one "Marker Lock Changed" step, keyed by
// the marker. False when the marker is gone or already in that state.
bool SetMarkerLocked(TWave& wave, TMarkerId id, bool locked);

// The channels of a marker and of its partner as one undo step; mask 0 is
// every channel. False when the marker is gone or nothing changed.
bool SetMarkerChannels(TWave& wave, TMarkerId id, uint64_t mask);

// Puts the markers window on the audio-file page of the markers panel; the
// program calls it once at start-up, before the panels are built. A page
// factory already installed stays.
void InstallWaveMarkersPage();
