// The worksheet list and the opening of a saved worksheet, next to the `mariadb` command-line
// client running the same statements in the same run. Run by hand:
//
//   cmake --build build --target bench && build/bench/calculator/bench_Planilhas
//
// The database holds 20,000 saved worksheets, one of them with 200 additions and 10 debits.
#include "bench/support/BenchSupport.h"
#include "calculator/TabelasPlanilha.h"
#include "calculator/uDMCalculo.h"
#include "calculator/uPergunta.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/SqlDataset.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRadioButton>
#include <algorithm>
#include <cstdio>

namespace {

// Fills the saved tables with generated worksheets, then times the start of the data module, the
// copy of one worksheet to the working tables, and a reload of the list window. The copy and the
// reload are each followed by equivalent SQL run through the mariadb client, and the ratio is
// printed. The tables must be filled before a module is created, because start-up reads the saved
// headers. The SQL for the client is written by hand here, so it has to follow what TdmCalculo and
// TfrmPergunta send or the ratios compare different work.
constexpr int kRuns = 7;
// Keep it a multiple of 1000, the batch size in fill(): 20500 would still give 20 batches and
// 20,000 rows, and the check of the list in main() would fail.
constexpr int kWorksheets = 20000;
constexpr int kAdditions = 200;
// ID 15000 padded to ten digits, as fill() writes CODIGO. The bare 15000 in fill() and
// openingStatements() has to change with it.
const QString kCodigo = QStringLiteral("0000015000");

template <typename Run> double medianMs(Run run)
{
    return bench::medianMs(kRuns, run);
}

// Uses the same number of runs as medianMs above, so both sides of a ratio are medians over equal
// samples.
double clientMs(TestServer &server, const QString &sql)
{
    return bench::mariadbClientMs(server, sql, kRuns);
}

// Emptying the tables first frees the fixed IDs and makes the row count in main() exact.
void fill(TestServer &server)
{
    server.exec(QStringLiteral("DELETE FROM planilha"));
    server.exec(QStringLiteral("DELETE FROM item"));
    server.exec(QStringLiteral("DELETE FROM debito"));
    server.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS seq (n INT)"));
    for (int batch = 0; batch < kWorksheets / 1000; ++batch) {
        QStringList rows;
        for (int i = 0; i < 1000; ++i) {
            // IDs run from 10000 to 29999; batch 5 with i = 0 gives 15000, the worksheet that gets
            // the additions.
            const int id = 10000 + batch * 1000 + i;
            // For ID 15000 this gives code 0000015000, IMPORTADORA 345 and USUARIO 27. TIPO is 1
            // for even and 2 for odd IDs, except that 15000, though even, is set to 2. CLIENTE '0'
            // matters, since the copy selects by it.
            rows << QStringLiteral("(%1,'%2','IMPORTADORA %3','USUARIO %4','arquivo%1',CURDATE(),"
                                   "'10:00',1000,'220',5,100,'220',5,CURDATE(),5,'978',5.4,%5,"
                                   "'Comentário da planilha %1','st','0')")
                        .arg(id)
                        .arg(id, 10, 10, QLatin1Char('0'))
                        .arg(id % 977)
                        .arg(id % 31)
                        .arg(id == 15000 ? 2 : 1 + id % 2);
        }
        server.exec(QStringLiteral("INSERT INTO planilha (ID, CODIGO, NOMEPL, USUARIO, ARQUIVO, "
                                   "DATAATUAL, HORA, VALORFOB, MOEDAFOB, COTACAOFOB, VALORFRETE, "
                                   "MOEDAFRETE, COTACAOFRE, MOEDA, COTACAOUSD, SWIFT, COTACAOME, "
                                   "TIPO, OBS, IP, CLIENTE) VALUES ") +
                    rows.join(QLatin1Char(',')));
    }
    QStringList items;
    // All additions share one NCM, so the ORDER BY ncm in openingStatements() meets nothing but
    // ties.
    for (int i = 1; i <= kAdditions; ++i)
        items << QStringLiteral("(%1,15000,%2,'8471.30.12',0,52,'Descrição da adição %2 com "
                                "texto de tamanho típico','','Descrição da adição %2','UN','NÃO',"
                                "'','2','15','2,1','9,65','18',10,20.5,'220',5,1000,5000,1000,"
                                "200,'st','0')")
                     .arg(20000 + i)
                     .arg(i);
    server.exec(QStringLiteral("INSERT INTO item (ID, PLANILHA, ITEM, NCM, TIPO, C, DESCRICAO, "
                               "COMENTARIO, TEXTO, UNIDADE, NVE, SECEX, TECII, TECIPI, TECPIS, "
                               "TECCOFINS, TECICMS, QTDE, PESO, MOEDAFOB, COTACAOFOB, VALORFOB, "
                               "FOBBR, FOBUSD, FOBME, IP, CLIENTE) VALUES ") +
                items.join(QLatin1Char(',')));
    QStringList debits;
    for (int i = 1; i <= 10; ++i)
        debits << QStringLiteral("(%1,15000,'Despesa %1',100,20,18,'st','0')").arg(i);
    server.exec(QStringLiteral("INSERT INTO debito VALUES ") + debits.join(QLatin1Char(',')));
}

// Leaves out IP and CLIENTE, in any letter case, because the copy statement adds both itself and
// naming a column twice in an INSERT is an error. A list of ID, IP and CODIGO comes back as ID and
// CODIGO in backquotes.
QString quoted(const QStringList &columns)
{
    QStringList out;
    for (const QString &c : columns)
        if (c.compare(QLatin1String("IP"), Qt::CaseInsensitive) != 0 &&
            c.compare(QLatin1String("CLIENTE"), Qt::CaseInsensitive) != 0)
            out << QLatin1Char('`') + c + QLatin1Char('`');
    return out.join(QStringLiteral(", "));
}

// The statements opening a saved worksheet sends, with the values in place.
QString openingStatements()
{
    QString sql;
    // Clears the station's working rows first, so repeated runs do not pile copies on those of the
    // run before.
    for (const char *t : {"planilhatual", "itematual", "debitoatual"})
        sql += QStringLiteral("DELETE FROM %1 WHERE cliente = '0' AND ip = 'st';")
                   .arg(QLatin1String(t));
    // The comparison yields 1 or 0, so descending order puts this client's worksheet first and
    // falls back to another client's. The null-safe operator makes a NULL cliente count as 0.
    sql += QStringLiteral("SELECT ID, TIPO, CLIENTE FROM planilha WHERE codigo = '%1' ORDER BY "
                          "(cliente <=> '0') DESC LIMIT 1;")
               .arg(kCodigo);
    // With the null-safe test a working row whose ip is NULL counts as another station's; a plain
    // <> would drop it.
    sql += QStringLiteral("SELECT 1 FROM planilhatual WHERE codigo = '%1' AND NOT (ip <=> 'st') "
                          "LIMIT 1;")
               .arg(kCodigo);
    // The last field is the column that holds the worksheet's ID: the header's own ID, but the
    // parent reference in items and debits.
    const std::tuple<const char *, const char *, QStringList, const char *> copies[] = {
        {"planilha", "planilhatual", TabelasPlanilha::ColunasCabecalho(), "ID"},
        {"item", "itematual", TabelasPlanilha::ColunasItem(), "PLANILHA"},
        {"debito", "debitoatual", TabelasPlanilha::ColunasDebito(), "Planilha"},
    };
    for (const auto &[from, to, columns, key] : copies) {
        const QString cols = quoted(columns);
        // The same column list stands on both sides, so values line up by position, and the
        // constants replace the saved CLIENTE and IP with those of this station.
        sql += QStringLiteral("INSERT INTO `%1` (%2, `CLIENTE`, `IP`) SELECT %2, '0', 'st' FROM "
                              "`%3` WHERE `%4` = 15000 AND `CLIENTE` <=> '0';")
                   .arg(QLatin1String(to), cols, QLatin1String(from), QLatin1String(key));
    }
    sql += QStringLiteral("SELECT * FROM planilhatual WHERE cliente = '0' AND ip = 'st';"
                          "SELECT * FROM itematual WHERE ip = 'st' AND planilha = 15000 AND "
                          "cliente = '0' ORDER BY ncm;"
                          "SELECT * FROM debitoatual WHERE ip = 'st' AND planilha = 15000 AND "
                          "cliente = '0' ORDER BY descricao;"
                          "SELECT * FROM debito WHERE planilha = 15000;");
    return sql;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::useBuildTrees();
    bench::answerBoxes();

    try {
        TestServer &server = TestServer::instance();
        fill(server);
        // Start-up reads every saved header into the module's Planilha.
        const double startMs = medianMs([] {
            // A fresh module for each run, so its destruction is timed as well.
            TdmCalculo other({QStringLiteral("0"), QStringLiteral("st")}, nullptr, [](bool) {});
            other.DataModuleCreate();
        });
        TdmCalculo dm({QStringLiteral("0"), QStringLiteral("st")}, nullptr, [](bool) {});
        dm.DataModuleCreate();

        const double openMs = medianMs([&] {
            // Clearing is inside the timing because openingStatements() also begins with it, and
            // it gives every run the same start.
            dm.ApagaTrabalhoEstacao();
            const auto salva = dm.LocalizaPlanilha(kCodigo);
            // Both conditions are checked before the copy, which dereferences the result of the
            // search.
            if (!salva || dm.EmUsoPorOutraEstacao(kCodigo))
                throw TecError(QStringLiteral("planilha de teste indisponível"));
            dm.CopiaParaTrabalho(*salva);
        });
        // Confirms that the last run copied all the additions, so the time does not stand for a
        // partial copy.
        if (dm.tbItensAtu().recordCount() != kAdditions)
            throw TecError(QStringLiteral("cópia incompleta"));
        const double openClientMs = clientMs(server, openingStatements());

        TfrmPergunta frm(dm);
        frm.show();
        auto *codigo = frm.findChild<QRadioButton *>(QStringLiteral("rgOrdem0"));
        // From the second run on the button is already checked: click() still emits clicked but no
        // longer toggled, so the reload must hang on clicked for every run to measure one.
        const double listMs = medianMs([&] { codigo->click(); });
        if (frm.qPlanilha().recordCount() != kWorksheets)
            throw TecError(QStringLiteral("lista incompleta"));
        // Has to keep the columns and order of the list's own query.
        const double listClientMs =
            clientMs(server, QStringLiteral("SELECT codigo, nomepl, usuario, arquivo, id, "
                                            "dataatual, moeda FROM planilha ORDER BY codigo"));

        std::printf("start the calculator's data module (%d saved headers): %.1f ms\n", kWorksheets,
                    startMs);
        std::printf("open a saved worksheet (%d additions, 10 debits), median of %d:\n", kAdditions,
                    kRuns);
        std::printf("  calculator:            %8.1f ms\n", openMs);
        std::printf("  mariadb client:        %8.1f ms\n", openClientMs);
        // Above 1 the calculator is slower than the client: 30 ms against 20 ms prints 1.50.
        std::printf("  ratio:                 %8.2f\n", openMs / openClientMs);
        std::printf("list %d saved worksheets (reload in code order):\n", kWorksheets);
        std::printf("  list window:           %8.1f ms\n", listMs);
        std::printf("  mariadb client:        %8.1f ms\n", listClientMs);
        std::printf("  ratio:                 %8.2f\n", listMs / listClientMs);
    } catch (const TecError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
