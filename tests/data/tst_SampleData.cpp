/*
 * Runs the sample builder, loads the SQL it writes into the test server and checks the tables with
 * the dbquery helpers. The slots share a work folder and the database, and Qt Test runs them in
 * the order they are declared. That order matters: the ncm.csv of the first slot is read again by
 * the repeatability test, and the note check reads what the full sample load left behind. A slot
 * that loads a file resets the database first.
 */
#include "DbQuery.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace dbquery;

namespace {

// TEC_SOURCE_DIR must name the source tree; if it is unset, the path starts at the root directory
// and the builder is not found.
QString sourceFile(const QString &relative)
{
    return qEnvironmentVariable("TEC_SOURCE_DIR") + QLatin1Char('/') + relative;
}

// Result of one program run. The code stays -1 unless the program came to a normal end, so a check
// for 0 covers a failed start too.
struct Run
{
    int exitCode = -1;
    QByteArray errors;
};

// Waits up to four minutes. A program that cannot start, crashes or runs longer gives -1 with
// whatever it wrote to standard error; one still running is killed when the process object goes
// out of scope.
Run runProgram(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(240000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, process.readAllStandardError()};
    return {process.exitCode(), process.readAllStandardError()};
}

// The builder over a hand-written nomenclature, so that no package is needed.
Run buildFromCsv(const QString &csv, const QString &out, const QString &date)
{
    // The date is passed explicitly so that the result does not depend on the day the test runs.
    return runProgram(QStringLiteral("python3"), {sourceFile("data/build_sample.py"), csv, out,
                                                  QStringLiteral("--date"), date});
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Tables that stay empty in a fresh installation: filled by hosted installations, by the
// programs while a worksheet is open, or never.
const QSet<QString> kEmptyTables = {"usuariomail", "codresumo",   "planilhatual",    "itematual",
                                    "debitoatual", "planilhacfg", "gravacaopendente"};

// Note tables and the tariff columns whose code lists point into them.
const QList<std::pair<QString, QString>> kNoteLists = {
    {"ii", "obsii"},           {"ipi", "obsipi"},   {"icms", "obsicms"},
    {"dumping", "obsdumping"}, {"gatt", "obsgatt"}, {"sgpc", "obssgpc"},
    {"secex", "obssecex"},     {"nve", "obsnve"},   {"mercosul", "obsmercosul"},
    {"pis", "obspis"},         {"cide", "obscide"}, {"tau", "obstau"},
    {"anvisa", "tobsanvisa"},  {"mapa", "tobsmapa"}};

} // namespace

class tst_SampleData : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;

private slots:
    // Runs after the last slot, so no sample data stays in the database.
    void cleanupTestCase() { TestServer::instance().resetDatabase(); }

    // Descriptions reach the database exactly as the nomenclature spells them, and a build
    // date past the schema's last year column adds the missing year columns in order.
    void textsAndLaterYearsRoundTrip()
    {
        // Holds the characters that CSV, SQL strings or LIKE patterns treat specially: both kinds
        // of quotes, backslashes, the percent sign and the underscore. The \\n is a backslash and
        // a letter here, not a line break, and must come back as those two characters.
        const QString description =
            QStringLiteral("Tabaco \"homogeneizado\"; d'água \\ barra \\' \\n 100% _ fim");
        const QString csv = m_work.filePath(QStringLiteral("ncm.csv"));
        // Quotes inside a CSV field are written twice, which the replacement does for the
        // description.
        writeFile(csv, "\"codigo\",\"codigoPai\",\"descricao\",\"nivel\",\"ehFolha\"\n"
                       "\"01\",,\"Animais vivos\",1,false\n"
                       "\"0101\",\"01\",\"Cavalos.\",2,false\n"
                       "\"01012100\",\"0101\",\"" +
                           description.toUtf8().replace("\"", "\"\"") + "\",3,true\n");
        const QString out = m_work.filePath(QStringLiteral("small.sql"));
        const Run built = buildFromCsv(csv, out, QStringLiteral("2042-06-15"));
        QVERIFY2(built.exitCode == 0, built.errors.constData());

        TestServer::instance().resetDatabase();
        // The sample fills the user's tables only when they are empty.
        for (const char *tabela : {"planilha", "item", "debito"})
            TestServer::instance().exec(QStringLiteral("DELETE FROM ") + QLatin1String(tabela));
        TestServer::instance().loadSqlFile(out);
        // Code 01012100 is stored as 0101.21.00. It hangs directly below its heading, so the text
        // gets one level mark in front.
        QCOMPARE(scalar("SELECT descricao FROM tec WHERE posicao = '0101.21.00' AND tipo = 3")
                     .toString(),
                 QStringLiteral("- ") + description);
        const QStringList columns = column(
            "SELECT column_name FROM information_schema.columns WHERE table_schema = 'tec' AND "
            "table_name = 'convergencia' ORDER BY ordinal_position");
        // A year column is named by the last three digits of its year. The columns must reach the
        // year after the build date, so 2042 needs x043, and tabela must still come last.
        QCOMPARE(columns.mid(columns.size() - 4), QStringList({"x041", "x042", "x043", "tabela"}));
        QVERIFY(!scalar("SELECT x043 FROM convergencia WHERE Cod = 1").toString().isEmpty());
        // The example worksheet's addition holds the rates it is calculated with, as a saved
        // worksheet does: the tariff's figures ("NT" is 0).
        QCOMPARE(scalar("SELECT COUNT(*) FROM item WHERE ID = 10000 AND "
                        "PERCII = REPLACE(TECII, ',', '.') + 0 AND "
                        "PERCIPI = REPLACE(TECIPI, ',', '.') + 0 AND "
                        "PERCPIS = REPLACE(TECPIS, ',', '.') + 0 AND "
                        "PERCCOFINS = REPLACE(TECCOFINS, ',', '.') + 0")
                     .toInt(),
                 1);
        // Its names and debit stand as the calculator stores what is typed into their boxes, in
        // upper case, so the worksheet list's search finds them.
        QCOMPARE(scalar("SELECT CONCAT_WS('/', NOMEPL, USUARIO, ARQUIVO, (SELECT Descricao FROM "
                        "debito WHERE Planilha = 10000)) FROM planilha WHERE ID = 10000")
                     .toString(),
                 QStringLiteral("IMPORTADORA EXEMPLO/DEMO/EXEMPLO/DESPACHANTE"));
    }

    // Subheadings carry the tariff's level marks ("- ", "- - ") that the start-of-item search
    // looks for; headings and national items and subitems carry none. With --copies the tariff
    // lines come again under chapters of their own, every line with its own c and cod.
    void levelMarksAndCopies()
    {
        const QString csv = m_work.filePath(QStringLiteral("levels.csv"));
        // The last two lines name parents, 0103 and 05, that the file does not contain. They must
        // be loaded all the same.
        writeFile(csv, "\"codigo\",\"codigoPai\",\"descricao\",\"nivel\",\"ehFolha\"\n"
                       "\"01\",,\"Animais vivos\",1,false\n"
                       "\"0101\",\"01\",\"Cavalos, vivos.\",2,false\n"
                       "\"01012\",\"0101\",\"Cavalos:\",3,false\n"
                       "\"01012100\",\"01012\",\"Reprodutores de raça pura\",4,true\n"
                       "\"01013000\",\"0101\",\"Asininos\",3,true\n"
                       "\"0102\",\"01\",\"Bovinos vivos.\",2,false\n"
                       "\"01022\",\"0102\",\"Bovinos domésticos:\",3,false\n"
                       "\"010229\",\"01022\",\"Outros\",4,false\n"
                       "\"0102291\",\"010229\",\"Para reprodução\",5,false\n"
                       "\"01022911\",\"0102291\",\"Prenhes\",6,true\n"
                       "\"01022990\",\"010229\",\"Outros bovinos\",5,true\n"
                       "\"010310\",\"0103\",\"Suínos reprodutores\",3,true\n"
                       "\"050400\",\"05\",\"Tripas\",2,false\n");
        const QString out = m_work.filePath(QStringLiteral("levels.sql"));
        const Run built = runProgram(QStringLiteral("python3"),
                                     {sourceFile("data/build_sample.py"), csv, out,
                                      QStringLiteral("--date"), QStringLiteral("2026-03-02"),
                                      QStringLiteral("--copies"), QStringLiteral("3")});
        QVERIFY2(built.exitCode == 0, built.errors.constData());
        TestServer::instance().resetDatabase();
        TestServer::instance().loadSqlFile(out);

        // Dots follow the fourth and sixth digit, so 0102291 becomes 0102.29.1. A subheading has
        // one mark for each level below its heading: 01022 has one and 010229 two. The chapter
        // title is turned to upper case, and 050400, which stands at heading level, gets no mark
        // despite its six digits.
        const QStringList expected = {"01=ANIMAIS VIVOS",
                                      "0101=Cavalos, vivos.",
                                      "0101.2=- Cavalos:",
                                      "0101.21.00=- - Reprodutores de raça pura",
                                      "0101.30.00=- Asininos",
                                      "0102=Bovinos vivos.",
                                      "0102.2=- Bovinos domésticos:",
                                      "0102.29=- - Outros",
                                      "0102.29.1=Para reprodução",
                                      "0102.29.11=Prenhes",
                                      "0102.29.90=Outros bovinos",
                                      "0103.10=- Suínos reprodutores",
                                      "0504.00=Tripas"};
        // The copies have chapter codes that begin with a letter, so comparing with 'A' keeps just
        // the original lines.
        QCOMPARE(column("SELECT CONCAT(posicao, '=', descricao) FROM tec WHERE tipo < 4 "
                        "AND posicao < 'A' ORDER BY posicao, tipo, ant"),
                 expected);

        // Counts the originals of every tipo. The value 3 for --copies includes them, so the table
        // holds three times this number, and chapters 01 and 05 give six different prefixes.
        const int lines = scalar("SELECT COUNT(*) FROM tec WHERE posicao < 'A'").toInt();
        QCOMPARE(scalar("SELECT COUNT(*) FROM tec").toInt(), 3 * lines);
        QCOMPARE(scalar("SELECT COUNT(DISTINCT c) FROM tec").toInt(), 3 * lines);
        QCOMPARE(scalar("SELECT COUNT(DISTINCT cod) FROM tec").toInt(), 3 * lines);
        QCOMPARE(scalar("SELECT COUNT(DISTINCT LEFT(posicao, 2)) FROM tec").toInt(), 3 * 2);
        // A copy keeps everything but its codes, and its codes sort after the real ones.
        QCOMPARE(column("SELECT CONCAT(SUBSTRING(posicao, 3), '=', descricao) FROM tec "
                        "WHERE tipo < 4 AND posicao LIKE 'A1%' ORDER BY posicao, tipo, ant")
                     .mid(1),
                 expected.mid(1, 11).replaceInStrings(QRegularExpression("^01"), QString()));
        // Copies are recognised by a c above one million. If there were none, MIN would be null,
        // read as 0, and the check would fail.
        QCOMPARE(scalar("SELECT MIN(posicao) > '9999' FROM tec WHERE c > 1000000").toInt(), 1);
    }

    void sameInputAndDateGiveTheSameOutput()
    {
        // This file was written by textsAndLaterYearsRoundTrip, so that slot has to run first.
        const QString csv = m_work.filePath(QStringLiteral("ncm.csv"));
        const QString first = m_work.filePath(QStringLiteral("first.sql"));
        const QString second = m_work.filePath(QStringLiteral("second.sql"));
        QCOMPARE(buildFromCsv(csv, first, QStringLiteral("2026-03-02")).exitCode, 0);
        QCOMPARE(buildFromCsv(csv, second, QStringLiteral("2026-03-02")).exitCode, 0);
        // Compares the two results byte for byte, so a time stamp or an unstable order in the
        // output would show.
        QCOMPARE(readFile(first), readFile(second));
    }

    void fullSampleLoads()
    {
        const QString out = m_work.filePath(QStringLiteral("sample.sql"));
        QElapsedTimer timer;
        timer.start();
        const Run built =
            runProgram(QStringLiteral("/bin/bash"), {sourceFile("data/build-sample.sh"), out});
        // Exit code 3 alone means that the package could not be had and skips the test; other
        // codes except 0 are failures.
        if (built.exitCode == 3)
            QSKIP("the NCM package cannot be fetched (no network and no cached copy)");
        QVERIFY2(built.exitCode == 0, built.errors.constData());
        // restart returns the build time and sets the clock to zero, so the later reading covers
        // just the reset and the load.
        const qint64 buildTime = timer.restart();

        TestServer::instance().resetDatabase();
        TestServer::instance().loadSqlFile(out);
        qInfo("sample built in %lld ms, loaded in %lld ms", buildTime, timer.elapsed());

        const int lines = scalar("SELECT COUNT(*) FROM tec").toInt();
        // Both limits are excluded, so 14001 to 15999 lines pass.
        QVERIFY2(lines > 14000 && lines < 16000, qPrintable(QString::number(lines)));
        // The joined text is "3" only if the code has exactly one line and its tipo is 3; a second
        // line would add a comma and another number.
        QCOMPARE(scalar("SELECT GROUP_CONCAT(tipo ORDER BY tipo) FROM tec "
                        "WHERE posicao = '0101.21.00'")
                     .toString(),
                 QStringLiteral("3"));
        // Counts the countries with a factor valid on the server's current day, so a sample whose
        // periods have run out fails.
        QCOMPARE(scalar("SELECT COUNT(DISTINCT codpais) FROM codfator "
                        "WHERE CURDATE() BETWEEN dtini AND dtfim")
                     .toInt(),
                 11);
        const int year = QDate::currentDate().year();
        // The sample must cover the current year and the next. For 2026, mid(1, 3) gives "026" and
        // the column x026.
        for (int y : {year, year + 1}) {
            const QString sql = QStringLiteral("SELECT x%1 FROM convergencia WHERE Cod = 1")
                                    .arg(QString::number(y).mid(1, 3));
            QVERIFY2(!scalar(sql).toString().isEmpty(), qPrintable(sql));
        }
        // Takes the table list from the database, so a new table fails here until the sample fills
        // it or kEmptyTables names it.
        for (const QString &table : tables()) {
            if (!kEmptyTables.contains(table))
                QVERIFY2(scalar(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(table)).toInt() > 0,
                         qPrintable(table));
        }
    }

    // Every entry of every note-code list of the sample names a note that exists.
    void noteListsNameExistingNotes()
    {
        // Relies on the rows left by fullSampleLoads. If that slot was skipped, the table has too
        // few lines and this one is skipped as well.
        if (scalar("SELECT COUNT(*) FROM tec").toInt() < 14000)
            QSKIP("the full sample is not loaded");
        for (const auto &[table, list] : kNoteLists) {
            const QStringList noteCodes = column(QStringLiteral("SELECT cod FROM `%1`").arg(table));
            const QSet<QString> codes(noteCodes.cbegin(), noteCodes.cend());
            const QStringList lists =
                column(QStringLiteral("SELECT DISTINCT %1 FROM tec WHERE %1 <> ''").arg(list));
            // Without this check a column with no lists at all would pass, because the loop below
            // would have nothing to compare.
            QVERIFY2(!lists.isEmpty(), qPrintable(list));
            for (const QString &entries : lists) {
                // A list is made of three-character codes with one character between them, hence
                // the step of 4: in "101,102" the codes start at 0 and 4. The character between is
                // not examined.
                for (qsizetype at = 0; at < entries.size(); at += 4)
                    QVERIFY2(codes.contains(entries.mid(at, 3)), qPrintable(list + ": " + entries));
            }
        }
    }
};

QTEST_GUILESS_MAIN(tst_SampleData)
#include "tst_SampleData.moc"
