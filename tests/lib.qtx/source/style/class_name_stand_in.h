#pragma once

// A widget that answers QObject::inherits() for further class names: a
// stand-in for the higher widgets that the style knows by class name only.
// It carries no meta-object of its own, so stand-ins of the same name in
// several test sources never collide in the program's unity batches.

#include <QtCore/QByteArrayList>

class QWidget;

template <typename Base>
class TClassNameStandIn : public Base
{
public:
    // The class names, most derived first ("TWindowsMenuBar", "TMenuBar").
    explicit TClassNameStandIn(QByteArrayList classNames, QWidget* parent = nullptr)
        : Base(parent)
        , m_classNames(std::move(classNames))
    {
    }

    void* qt_metacast(const char* name) override
    {
        if (name && m_classNames.contains(QByteArray(name)))
            return this;
        return Base::qt_metacast(name);
    }

private:
    QByteArrayList m_classNames;
};
