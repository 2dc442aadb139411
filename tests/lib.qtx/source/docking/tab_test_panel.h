#pragma once

// A panel for the tab bar and tab group tests: a caption, flags and a
// settable answer to panelQuery (which gives its tab a record).

#include "lib.qtx/source/docking/dock_model.h"

#include <QtWidgets/QWidget>

class TTabTestPanel : public QWidget, public APanel
{
public:
    explicit TTabTestPanel(const QByteArray& key, int flags = kDockFitsWide | kDockFitsTall, bool query = false)
        : APanel(this, flags, TContentId(QByteArray("Common"), key))
        , caption(QString::fromLatin1(key))
        , query(query)
    {
    }

    QString contentText(int which) const override { return which == 0 ? caption : caption + QStringLiteral(" tip"); }
    QIcon contentIcon() const override { return {}; }
    int contentMode() const override { return 2; }
    int dockState() const override { return parentWidget() ? 1 : 0; }
    bool panelQuery() const override { return query; }
    QSize sizeHint() const override { return QSize(80, 60); }

    QString caption;
    bool query = false;
};
