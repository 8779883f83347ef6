/*
 * Checks CopiaRTF, which appends the lines of a plain memo to a rich text editor. One test
 * compares the resulting paragraphs, the other the formatting: the added lines take the memo's
 * alignment but not the character format of the note before them.
 */
#include "common/RTFTools.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

class tst_CopiaRTF : public QObject
{
    Q_OBJECT

    static void setAlignment(QPlainTextEdit &memo, Qt::Alignment alignment)
    {
        QTextOption option = memo.document()->defaultTextOption();
        option.setAlignment(alignment);
        memo.document()->setDefaultTextOption(option);
    }

private slots:
    void appendsLinesAsPlainParagraphs_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QStringList>("paragraphs");
        const QString separator = QString(20, QLatin1Char(' ')) + QString(140, QLatin1Char('-'));
        QTest::newRow("after a note")
            << QStringLiteral("nota\nfim") << separator << QStringList{"nota", "fim", separator};
        // The first line goes into the empty paragraph the editor already has, so no blank one is
        // left above "a".
        QTest::newRow("empty editor")
            << QString() << QStringLiteral("a\nb") << QStringList{"a", "b"};
        QTest::newRow("empty memo") << QStringLiteral("nota") << QString() << QStringList{"nota"};
        // The memo "\nx\n" holds three lines, "", "x" and "", and each becomes a paragraph after
        // "nota".
        QTest::newRow("empty lines kept") << QStringLiteral("nota") << QStringLiteral("\nx\n")
                                          << QStringList{"nota", "", "x", ""};
    }
    void appendsLinesAsPlainParagraphs()
    {
        QFETCH(QString, existing);
        QFETCH(QString, memo);
        QFETCH(QStringList, paragraphs);
        QTextEdit editor;
        editor.setPlainText(existing);
        QPlainTextEdit lines;
        lines.setPlainText(memo);
        CopiaRTF(lines, editor);
        QStringList texts;
        for (QTextBlock b = editor.document()->begin(); b.isValid(); b = b.next())
            texts << b.text();
        QCOMPARE(texts, paragraphs);
    }

    void takesTheMemosAlignmentAndNotTheNotesFormat()
    {
        QTextEdit editor;
        QTextCursor cursor(editor.document());
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        // The bold text ends the document, so a paragraph simply added there would go on in bold;
        // the weight check below guards against that.
        cursor.insertText(QStringLiteral("nota"), bold);
        QPlainTextEdit memo;
        memo.setPlainText(QStringLiteral("----"));
        setAlignment(memo, Qt::AlignHCenter);
        CopiaRTF(memo, editor);
        const QTextBlock added = editor.document()->lastBlock();
        QCOMPARE(added.text(), QStringLiteral("----"));
        QCOMPARE(added.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(added.begin().fragment().charFormat().fontWeight(), int(QFont::Normal));
        QCOMPARE(editor.document()->firstBlock().blockFormat().alignment() &
                     Qt::AlignHorizontal_Mask,
                 Qt::AlignLeft); // the note's own paragraph is left alone
    }
};

QTEST_MAIN(tst_CopiaRTF)
#include "tst_CopiaRTF.moc"
