#pragma once

// The program's own What's This popup: a What's This text shown outside
// Qt's What's This mode, at the mouse position, until the user clicks
// elsewhere or presses a key. A link in it is sent to the widget the text
// belongs to as a What's This click. At most one popup and one controller
// exist; main thread only.

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>

class QTextDocument;

class TWhatsThisWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TWhatsThisWidget(QWidget* parent = nullptr);
    ~TWhatsThisWidget() override;

    // Stores the text (HTML) and the target, lays the text out and resizes.
    void setContent(const QString& text, bool documentationLook, QWidget* target);

    const QString& text() const { return m_text; }
    bool hasDocumentationLook() const { return m_documentationLook; }
    QWidget* targetWidget() const { return m_target.data(); }
    // The link target at a point of the popup; empty off a link.
    QString anchorAt(const QPoint& point) const;

    // The popup that is up; null when none is.
    static TWhatsThisWidget* current();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void closePopup();

    QPointer<QWidget> m_target;
    std::unique_ptr<QTextDocument> m_document;
    QString m_text;
    QString m_pressedAnchor;
    bool m_pressed = false;
    bool m_documentationLook = false;
};

// Watches all events of the application while a popup is up and ends the
// state on the first unrelated click or key.
class TWhatsThisPrivate : public QObject
{
    Q_OBJECT

public:
    TWhatsThisPrivate();
    ~TWhatsThisPrivate() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_filtering = false;
    bool m_ended = false;
    friend void ExitWhatsThisMode();
};

// A tool tip's "_WhatsThis_" link: the controller (made when absent), then
// ShowWhatsThisText.
void ShowWhatsThisFromLink(const QPoint& globalPosition, const QString& text, QWidget* widget);
// A bare page name is not shown; a lone link is offered as documentation.
void ShowWhatsThisText(const QPoint& globalPosition, const QString& text, QWidget* widget);
void ShowWhatsThisPopup(QWidget* widget, const QString& text, bool documentationLook, const QPoint& globalPosition);
// Deletes the popup; the controller stays.
void HideWhatsThisPopup();
// Deletes popup and controller, tells every top-level widget, and
// announces the end.
void ExitWhatsThisMode();
bool IsWhatsThisActive();
