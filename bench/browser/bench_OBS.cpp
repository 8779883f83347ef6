// The notes window over the full sample tariff: opening it on a line whose II list names ten
// notes (assembly, header and first paint), the assembly alone, and the same ten look-ups
// through the `mariadb` command-line client in the same run. Run by hand:
//
//   cmake --build build --target bench && build/bench/browser/bench_OBS [sample.sql]
//
// Without an argument build/data/sample.sql is used, or data/build-sample.sh builds one.
#include "bench/browser/AberturaVelmora.h"
#include "bench/support/BenchSupport.h"
#include "browser/DataForm.h"
#include "browser/MontarRTF.h"
#include "browser/NotasAliquota.h"
#include "browser/OBS.h"
#include "common/VelmTools.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTextEdit>
#include <algorithm>
#include <cstdio>

// Rewrites the note list of one tariff row in the test database, then takes three medians from
// that list: a complete window, a bare text widget and a client process. One query supplies the
// list twice, as a spaced string for the browser's code and as quoted literals for the client's
// SQL, so both sides look up the same keys. The row has to be changed before the tariff is
// reloaded, and located again after that. Figures are printed after the last measurement, so a
// failure gives an error and no partial result.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::useBuildTrees();
    QStringList boxes;
    bench::answerBoxes(&boxes);
    try {
        TestServer &server = TestServer::instance();
        const QTemporaryDir scratch;
        const std::unique_ptr<Tdm1> modulo =
            bench::abreVelmora(server, app.arguments().value(1), scratch, &boxes);
        Tdm1 &dm = *modulo;

        // A line of the sample given the first ten II notes as its list.
        QSqlQuery codigos =
            dm.dbt_tec().prepare(QStringLiteral("SELECT cod FROM ii ORDER BY cod LIMIT 10"));
        dm.dbt_tec().exec(codigos);
        QString lista;
        QStringList literais;
        while (codigos.next()) {
            // Each key is the first three characters of the code plus a space, so ten codes of at
            // least three characters make a list of 40; a code 0012 would enter as "001 ".
            lista += codigos.value(0).toString().left(3) + QLatin1Char(' ');
            literais << QStringLiteral("'%1'").arg(codigos.value(0).toString().left(3));
        }
        // With fewer than ten keys the printed "ten notes" would be false, so the run stops here.
        if (literais.size() < 10)
            throw TecError(QStringLiteral("a amostra tem menos de dez notas do II"));
        SqlDataset &q = dm.QTEC();
        q.setRecNo(q.recordCount() / 2);
        const QString posicao = q.field(QStringLiteral("posicao")).asString();
        dm.dbt_tec().execute(QStringLiteral("UPDATE tec SET obsii = ? WHERE posicao = ?"),
                             {lista, posicao});
        // A new connection reads the tariff again, as after a table update.
        dm.dbt_tec().disconnect();
        dm.RecarregaEscopo(QStringLiteral("%"));
        // posicao was copied before the reload, so the same line is found again whatever row the
        // dataset then stands on.
        dm.LocalizaPosicao(posicao, true);

        const auto *ii = NotasAliquota::ListaDoBotao(QStringLiteral("ButtonII"));
        // The window is built and destroyed inside the timed block, so each run pays for
        // construction and teardown and none reuses an earlier window's text.
        const double abreMs = bench::medianMs(21, [&] {
            TFOBS janela(dm);
            janela.MostrarPaineis(true);
            janela.SetTitulo(QString::fromUtf8(ii->titulo) + posicao);
            janela.MontarRTF(lista, QStringLiteral("obs"), QStringLiteral("ii"));
            janela.show();
            // show() only queues the painting; handling the events here brings the first paint
            // into the figure.
            QCoreApplication::processEvents();
            janela.close();
        });
        int caracteres = 0;
        const double montaMs = bench::medianMs(51, [&] {
            // This widget is never shown, so the figure holds no painting.
            QTextEdit viewer;
            NotasTEC::MontarRTF(&viewer, dm.dbt_tec(), lista, QStringLiteral("obs"),
                                QStringLiteral("ii"));
            caracteres = int(viewer.toPlainText().size());
        });
        const double clienteMs = bench::medianMs(21, [&] {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The client takes the password from its environment, which keeps it off the command
            // line and avoids a prompt.
            env.insert(QStringLiteral("MYSQL_PWD"), server.password());
            p.setProcessEnvironment(env);
            p.setStandardOutputFile(QProcess::nullDevice());
            QString sql;
            // All ten look-ups go to one process, so its start and its connection are counted once
            // per run, not once per note.
            for (const QString &c : literais)
                sql += QStringLiteral("SELECT obs FROM ii WHERE cod = %1 LIMIT 1;").arg(c);
            p.start(QStringLiteral("mariadb"),
                    {QStringLiteral("--batch"), QStringLiteral("--host=127.0.0.1"),
                     QStringLiteral("--port=%1").arg(server.port()),
                     QStringLiteral("--user=") + server.user(), QStringLiteral("tec"),
                     QStringLiteral("-e"), sql});
            // The wait is false on a failed start or after 60 seconds; either case, or a nonzero
            // exit code, ends the whole benchmark, since the time would mean nothing.
            if (!p.waitForFinished(60000) || p.exitCode() != 0)
                throw TecError(QStringLiteral("mariadb falhou"));
        });
        std::printf("line %s, %d tariff rows, ten II notes (%d characters of text)\n",
                    qPrintable(posicao), q.recordCount(), caracteres);
        std::printf("notes window opened, assembled and painted: %8.2f ms (median of 21)\n",
                    abreMs);
        std::printf("assembly of the ten notes alone:            %8.2f ms (median of 51)\n",
                    montaMs);
        std::printf("mariadb client, the same ten look-ups:      %8.2f ms (median of 21)\n",
                    clienteMs);
        return 0;
    } catch (const TecError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
