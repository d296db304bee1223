// The key dialog: which form a key opens in, what each form lets the user
// type, when OK is offered, and the key handed back; its picture at the
// size it opens with is kept in tests/devlink/artefacts/.

#include "kept_picture.h"
#include "zuasmgetkey.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <cstring>

namespace {

// Eight raw bytes, the size setKey takes and getKey fills; every test copies or compares exactly 8
// bytes.
typedef unsigned char Key[8];

// Finds the edit by its object name. findChild returns null when no child has that name, and the
// tests use the result unchecked, so the dialog must keep the name "keyEdit".
QLineEdit *keyEdit(ZuASMGetKey &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("keyEdit"));
}

QRadioButton *radio(ZuASMGetKey &dialog, const char *name)
{
    return dialog.findChild<QRadioButton *>(QLatin1String(name));
}

// Takes the first QDialogButtonBox among the dialog's children and asks whether its Ok button is
// enabled, so the dialog must hold a button box with an Ok button.
bool okEnabled(ZuASMGetKey &dialog)
{
    return dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled();
}

// A real mouse click, so the dialog reacts as it would to the user. The point is 4 pixels in from
// the left edge at half height, near the indicator, instead of QTest's default of the widget's
// centre. It depends on the button's laid-out height, so the dialog should be shown first.
void clickRadio(ZuASMGetKey &dialog, const char *name)
{
    QRadioButton *button = radio(dialog, name);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
}

} // namespace

class KeyDialogTest : public QObject {
    Q_OBJECT

private slots:
    // A fresh dialog opens in hex form. Its edit has no validator yet and is empty, so OK is off.
    void initialForm()
    {
        ZuASMGetKey dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Setup Encryption Key"));
        QVERIFY(radio(dialog, "hexRadio")->isChecked());
        QCOMPARE(keyEdit(dialog)->validator(), nullptr);
        QVERIFY(!okEnabled(dialog));
    }

    // A key of printable characters opens in ASCII form as its own text. A key holding a zero byte
    // opens in hex form as 16 uppercase digits, two per byte, so 0x00 gives "00" and 0xAA gives
    // "AA".
    void keyOpensInItsForm_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("ascii");
        QTest::addColumn<QString>("text");
        QTest::newRow("printable") << QByteArray("Secret!~") << true << "Secret!~";
        QTest::newRow("zero byte") << QByteArray("\x00\x11\x22\x33\x44\xAA\xBB\xFF", 8) << false
                                   << "00112233" "44AABBFF";
    }

    void keyOpensInItsForm()
    {
        QFETCH(QByteArray, key);
        QFETCH(bool, ascii);
        QFETCH(QString, text);
        ZuASMGetKey dialog;
        Key k;
        std::memcpy(k, key.constData(), 8);
        dialog.setKey(k);
        QCOMPARE(radio(dialog, "asciiRadio")->isChecked(), ascii);
        QCOMPARE(keyEdit(dialog)->text(), text);
        QVERIFY(okEnabled(dialog));
        Key back;
        // The target is filled with 0x55 first, so a getKey that wrote nothing would not compare
        // equal to the key.
        std::memset(back, 0x55, 8);
        dialog.getKey(back);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(back), 8), key);
    }

    void switchingFormEmptiesTheEdit()
    {
        ZuASMGetKey dialog;
        // Shown so that the key clicks and the radio click reach laid-out widgets; clickRadio's
        // point comes from the button's height.
        dialog.show();
        QTest::keyClicks(keyEdit(dialog), QStringLiteral("0123456789abcdef"));
        QVERIFY(okEnabled(dialog));
        clickRadio(dialog, "asciiRadio");
        QVERIFY(radio(dialog, "asciiRadio")->isChecked());
        QVERIFY(keyEdit(dialog)->text().isEmpty());
        QVERIFY(!okEnabled(dialog));
    }

    // In hex form, characters that are not hex digits are refused and the rest are kept: "01g23z45
    // 67-89AB:CDEF" keeps 16 digits. Typing stops at 16 digits, and ASCII typing stops at 8
    // characters, so the trailing "01" and "1" are lost.
    void eachFormRefusesOtherText_data()
    {
        QTest::addColumn<bool>("ascii");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("hex drops non-digits") << false << "01g23z45 67-89AB:CDEF" << "0123456789ABCDEF";
        QTest::newRow("hex stops at 16") << false << "0123456789abcdef01" << "0123456789abcdef";
        QTest::newRow("ascii stops at 8") << true << "password1" << "password";
    }

    void eachFormRefusesOtherText()
    {
        QFETCH(bool, ascii);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        ZuASMGetKey dialog;
        dialog.show();
        // Switching installs the validator of the form.
        clickRadio(dialog, "asciiRadio");
        // Hex form is reached by switching to ASCII and back: the form the dialog opens in has no
        // validator (initialForm), and only a switch installs one.
        if (!ascii)
            clickRadio(dialog, "hexRadio");
        QTest::keyClicks(keyEdit(dialog), typed);
        QCOMPARE(keyEdit(dialog)->text(), kept);
        QVERIFY(okEnabled(dialog));
    }

    // OK needs a whole key: 16 hex digits in any letter case, or 8 characters, blanks included.
    // "not a hex key!!!" has 16 characters but no digits pattern; it gets in only because no
    // validator exists before the first switch, and OK still stays off.
    void okOnlyForAWholeKey_data()
    {
        QTest::addColumn<bool>("ascii");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("hex 15 digits") << false << "0123456789abcde" << false;
        QTest::newRow("hex 16 digits") << false << "0123456789abcdeF" << true;
        QTest::newRow("hex text before the first switch") << false << "not a hex key!!!" << false;
        QTest::newRow("ascii 7 characters") << true << "1234567" << false;
        QTest::newRow("ascii 8 characters") << true << "12 45 78" << true;
    }

    void okOnlyForAWholeKey()
    {
        QFETCH(bool, ascii);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        ZuASMGetKey dialog;
        // setChecked changes the form without a mouse click, so these rows do not depend on the
        // dialog being shown.
        if (ascii)
            radio(dialog, "asciiRadio")->setChecked(true);
        // setText puts the text in without going through the validator, so OK is judged on the
        // text exactly as given.
        keyEdit(dialog)->setText(text);
        QCOMPARE(okEnabled(dialog), enabled);
    }

    // A vertical tab prints as a character key but is not read back as one:
    // OK stays off instead of keeping the old key behind the user's back.
    void printedKeyNotReadBackDisablesOk()
    {
        ZuASMGetKey dialog;
        const Key key = {'a', 'b', 'c', 0x0B, 'd', 'e', 'f', 'g'};
        dialog.setKey(key);
        QVERIFY(radio(dialog, "asciiRadio")->isChecked());
        QCOMPARE(keyEdit(dialog)->text().size(), 8);
        QVERIFY(!okEnabled(dialog));
        Key back;
        // With the key not read back, getKey must leave the target untouched: all eight bytes are
        // still 0x55 afterwards.
        std::memset(back, 0x55, 8);
        dialog.getKey(back);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(back), 8), QByteArray(8, 0x55));
    }

    void acceptedDialogHandsBackTypedKey()
    {
        ZuASMGetKey dialog;
        dialog.show();
        QTest::keyClicks(keyEdit(dialog), QStringLiteral("A0A1A2A3A4A5A6A7"));
        QTest::mouseClick(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Zeroed, so only bytes written by getKey can produce the expected A0 to A7.
        Key back = {};
        dialog.getKey(back);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(back), 8), QByteArray::fromHex("A0A1A2A3A4A5A6A7"));
    }

    void picture()
    {
        ZuASMGetKey dialog;
        // The same bytes as the "zero byte" row, so the kept picture shows the dialog in hex form
        // with OK enabled.
        const unsigned char key[8] = {0x00, 0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB, 0xFF};
        dialog.setKey(key);
        QVERIFY(keepPicture(dialog, QStringLiteral(KOLM_SCREENSHOT_DIR), QStringLiteral("key_dialog")));
    }
};

// QTEST_MAIN builds a full QApplication, which the dialog's widgets need; the serial tests use the
// GUI-less form.
QTEST_MAIN(KeyDialogTest)
#include "key_dialog_test.moc"
