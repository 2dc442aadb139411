#pragma once

// What the ribbon asks of a ribbon section, a container of panels that the
// docking layer implements: its key, title and tab, content height, pop-up
// state and panels.

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class ARibbonPanel;
class TRibbonTab;

class ARibbonSection : public QWidget
{
    Q_OBJECT

public:
    ARibbonSection(QWidget* parent, const QByteArray& key, const QString& title)
        : QWidget(parent), sectionKey(key), sectionTitle(title)
    {
    }

    QByteArray key() const { return sectionKey; }
    QString title() const { return sectionTitle; }
    void setTitle(const QString& title) { sectionTitle = title; }
    TRibbonTab* tab() const { return sectionTab.data(); }
    virtual void setTab(TRibbonTab* tab) { sectionTab = tab; }
    int contentHeight() const { return height; }
    virtual void setContentHeight(int value) { height = value; }
    bool isPopup() const { return popup; }
    virtual void setPopup(bool on) { popup = on; }
    // Shows only when its tab is not hidden.
    virtual void showOrHide(bool show);
    bool isShownOrHasVisibleTab() const;
    virtual int panelCount() const;
    virtual ARibbonPanel* panelAt(int index) const;
    // Set while its window flags change, so that it ignores the show and
    // hide events this causes.
    bool isReconfiguring() const { return reconfiguring; }
    void setReconfiguring(bool on) { reconfiguring = on; }

signals:
    void signalActivated();
    void signalDeactivated();

private:
    QByteArray sectionKey;
    QString sectionTitle;
    QPointer<TRibbonTab> sectionTab;
    int height = 0;
    bool popup = false;
    bool reconfiguring = false;
};
