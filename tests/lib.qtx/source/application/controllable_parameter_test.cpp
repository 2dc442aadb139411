#include "lib.qtx/source/application/controllable_parameter.h"

#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QTimer>
#include <QtWidgets/QDialog>

namespace {

TEST(ControllableParameter, IdentityIsKeyAndNumber)
{
    const TControllableParameter a("Fader", 1);
    const TControllableParameter sameAsA("Fader", 1);
    const TControllableParameter otherNumber("Fader", 2);
    const TControllableParameter otherKey("fader", 1);
    EXPECT_TRUE(a.obj_isEqual(sameAsA, 0));
    EXPECT_FALSE(a.obj_isEqual(otherNumber, 0));
    EXPECT_FALSE(a.obj_isEqual(otherKey, 0)) << "keys compare byte by byte";
    EXPECT_EQ(a.obj_getHashedValue(), sameAsA.obj_getHashedValue());
    EXPECT_NE(a.obj_getHashedValue(), otherNumber.obj_getHashedValue());
    EXPECT_NE(a.uniqueKey(), otherNumber.uniqueKey());
    EXPECT_EQ(a.uniqueKey(), QCryptographicHash::hash(QByteArray("Fader") + QByteArray("\x01\x00\x00\x00", 4),
                                                      QCryptographicHash::Md5));
    EXPECT_EQ(a.uniqueKey().size(), 16);
    EXPECT_EQ(a.defaultValue(), -1.0);
}

TEST(ControllableParameter, FromADescription)
{
    static const TControllableParameterDescription description{"GainKnob", 4, 3, 7, 8, 0x10};
    const TControllableParameter parameter(description);
    EXPECT_EQ(parameter.key(), "Gain") << "the key is as long as the description says";
    EXPECT_EQ(parameter.number(), 3);
    EXPECT_EQ(parameter.descriptionValue1(), 7);
    EXPECT_EQ(parameter.descriptionValue2(), 8);
    EXPECT_EQ(parameter.description(), &description);
    const TControllableParameter empty;
    EXPECT_TRUE(empty.key().isEmpty());
    EXPECT_EQ(empty.number(), 0);
    EXPECT_EQ(empty.description(), nullptr);
}

TEST(ControllableParameter, AttachedObjectsByIdentity)
{
    TControllableParameter parameter("P", 0);
    QObject a;
    QObject b;
    parameter.attach(&a);
    parameter.attach(&a);
    parameter.attach(&b);
    EXPECT_EQ(parameter.attachedCount(), 2);
    parameter.detach(&a);
    EXPECT_FALSE(parameter.isAttached(&a));
    EXPECT_TRUE(parameter.isAttached(&b));
}

TEST(ControllableParameter, ModalDialogsStopItUnlessAllowed)
{
    TControllableParameter plain("P", 0);
    TControllableParameter allowed("P", 0);
    allowed.setOptions(TControllableParameter::kControllableWhileModal);
    EXPECT_TRUE(plain.isControllableNow());
    QDialog dialog;
    bool plainDuring = true;
    bool allowedDuring = false;
    QTimer::singleShot(0, &dialog, [&] {
        plainDuring = plain.isControllableNow();
        allowedDuring = allowed.isControllableNow();
        dialog.reject();
    });
    dialog.exec();
    EXPECT_FALSE(plainDuring);
    EXPECT_TRUE(allowedDuring);
}

} // namespace
