#pragma once

// Answers the modal windows a test opens (message boxes and dialogs run
// with exec), one scripted answer each in the order they appear, and
// records what each showed. A window that appears when no answer is left
// is rejected and counted, so that a test never hangs on it.
// Widget test programs only.

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtGui/QTextDocumentFragment>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMessageBox>

#include <functional>
#include <utility>

class TModalScript
{
public:
    using TAnswer = std::function<void(QWidget* window)>;

    explicit TModalScript(QList<TAnswer> answers = {})
        : m_answers(std::move(answers))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    TModalScript(const TModalScript&) = delete;
    TModalScript& operator=(const TModalScript&) = delete;

    void add(TAnswer answer) { m_answers.append(std::move(answer)); }

    // Clicks the message box's standard button (or the dialog's button of
    // that text).
    static TAnswer button(QMessageBox::StandardButton id)
    {
        return [id](QWidget* window) {
            if (auto* box = qobject_cast<QMessageBox*>(window); box && box->button(id)) {
                box->button(id)->click();
                return;
            }
            reject()(window);
        };
    }
    static TAnswer reject()
    {
        return [](QWidget* window) {
            if (auto* dialog = qobject_cast<QDialog*>(window))
                dialog->reject();
            else
                window->close();
        };
    }

    // The text of each message box shown as plain text, or the window
    // title of another window.
    QStringList texts;
    int unexpected = 0;
    int shown() const { return int(texts.size()); }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() || m_handled.contains(modal))
            return;
        m_handled.append(modal);
        const auto* box = qobject_cast<QMessageBox*>(modal);
        texts.append(box ? QTextDocumentFragment::fromHtml(box->text()).toPlainText() : modal->windowTitle());
        if (m_answers.isEmpty()) {
            ++unexpected;
            reject()(modal);
            return;
        }
        m_answers.takeFirst()(modal);
    }

    QList<TAnswer> m_answers;
    QList<QPointer<QWidget>> m_handled;
    QTimer m_timer;
};
