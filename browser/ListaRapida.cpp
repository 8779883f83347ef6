/*
 * Shows a short list of tariff lines over the main window, to jump to one of them or to print or
 * mail them all. ListaPosicao and ListaClassificada gather the items, and Mostra puts them in the
 * grid and keeps them in m_itens. Escolhe and imprime then work from m_itens, using the c of each
 * item to find its line again. The frame starts hidden, is shown by Mostra, and hides after a
 * choice, on Escape or by its close button.
 */
#include "browser/ListaRapida.h"
#include "ui_ListaRapida.h"

#include "browser/DataForm.h"
#include "browser/ImpressaoNotas.h"
#include "browser/reports/AnaliticoTEC.h"
#include "browser/reports/RepTEC.h"
#include "common/WPPrvFrm.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QSqlRecord>

TListaRapida::TListaRapida(Tdm1 &dm, QWidget *parent)
    : QFrame(parent), ui(std::make_unique<Ui::TListaRapida>()), m_dm(dm)
{
    ui->setupUi(this);
    TMultiGrid *GP = ui->GP;
    GP->setColumnCount(3);
    GP->setHorizontalHeaderLabels(
        {QString::fromUtf8("Posição"), QString::fromUtf8("Descrição"), QString()});
    GP->setColumnWidth(0, 73);
    GP->setColumnWidth(1, 655);
    GP->setColumnHidden(2, true); // the line's c
    GP->setMultiLinea(true);
    GP->setSelectionBehavior(QAbstractItemView::SelectRows);
    GP->setSelectionMode(QAbstractItemView::SingleSelection);
    GP->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GP->verticalHeader()->hide();
    // The grid has the focus while the list is shown, so its keys are caught here before the table
    // handles them.
    GP->installEventFilter(this);
    connect(GP, &QTableWidget::cellDoubleClicked, this, &TListaRapida::Escolhe);
    connect(ui->btnImprimeLista, &QAbstractButton::clicked, this,
            &TListaRapida::btnImprimeListaClick);
    connect(ui->SpeedButton3, &QAbstractButton::clicked, this, &TListaRapida::SpeedButton3Click);
    connect(ui->Image2, &QAbstractButton::clicked, this, &QWidget::hide);
    hide();
}

TListaRapida::~TListaRapida() = default;

// Lists the current line and those after it whose position starts with the same text, then returns
// the dataset to where it was. From "8471.30" it takes "8471.30.12" and stops at "8471.41". The
// lines must be in order of position, since the first one that does not match ends the list.
QList<TListaRapida::Item> TListaRapida::ListaPosicao(SqlDataset &qtec)
{
    QList<Item> itens;
    if (qtec.isEmpty() || qtec.recNo() == 0)
        return itens;
    // The main window follows the line only once it is back in place.
    const QSignalBlocker semRolagem(&qtec);
    const int volta = qtec.recNo();
    const QString P = qtec.field(QStringLiteral("posicao")).asString();
    while (!qtec.eof() && qtec.field(QStringLiteral("posicao")).asString().startsWith(P)) {
        itens << Item{qtec.field(QStringLiteral("posicao")).asString(),
                      qtec.field(QStringLiteral("descricao")).asString(),
                      int(qtec.field(QStringLiteral("c")).asInteger())};
        qtec.next();
        if (qtec.eof())
            break;
        // Kinds above 3 are skipped, except on the starting line, which is listed whatever its
        // kind.
        while (!qtec.eof() && qtec.field(QStringLiteral("tipo")).asInteger() > 3)
            qtec.next();
    }
    // The move back also happens with the signals blocked, so listeners hear nothing of the walk.
    qtec.setRecNo(volta);
    return itens;
}

// Finds the lines leading to a position. For "8471.30.12" these are the lines of kind below 3 from
// "8471" up to, but not including, "8471.30.12", then the line `c` itself and those of kind 3 at
// that very position. A position of four characters or fewer makes the range empty, leaving only
// the last two conditions.
QList<TListaRapida::Item> TListaRapida::ListaClassificada(Connection &db, const QString &posicao,
                                                          int c)
{
    QSqlQuery query = db.select(
        QStringLiteral(
            "SELECT c, nex, posicao, tipo, descricao FROM tec WHERE (posicao >= ? AND posicao < ? "
            "AND tipo < 3) OR c = ? OR (posicao = ? AND tipo = 3) ORDER BY posicao, nex"),
        {posicao.left(4), posicao, c, posicao});
    QList<Item> itens;
    while (query.next())
        itens << Item{query.value(2).toString(), query.value(4).toString(), query.value(0).toInt()};
    return itens;
}

void TListaRapida::Mostra(const QString &titulo, const QList<Item> &itens)
{
    // Row n of the grid must stay item n of m_itens, because Escolhe looks the item up by row
    // number.
    m_itens = itens;
    ui->GradPan1->setText(titulo);
    TMultiGrid *GP = ui->GP;
    GP->setRowCount(int(itens.size()));
    for (int row = 0; row < itens.size(); ++row) {
        GP->setCells(row, 0, itens[row].posicao);
        GP->setCells(row, 1, itens[row].descricao);
        GP->setCells(row, 2, QString::number(itens[row].c));
        GP->FitRow(row); // a long description takes the lines it needs
    }
    show();
    GP->setCurrentCell(0, 0);
    GP->setFocus();
}

bool TListaRapida::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->GP && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returning true keeps the key from the table, which would otherwise handle it too.
            Escolhe();
            return true;
        }
        if (key == Qt::Key_Escape) {
            hide();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Moves the shared tariff dataset to the chosen line, which takes the main grid along, and gives
// that grid the focus. An empty list has no current row, so nothing happens.
void TListaRapida::Escolhe()
{
    const int row = ui->GP->currentRow();
    if (row < 0 || row >= m_itens.size())
        return;
    m_dm.QTEC().locate(QStringLiteral("c"), m_itens[row].c);
    hide();
    // The grid is found by its object name among the parent's children, so renaming DBGrid1 would
    // lose the focus change without any error.
    if (QWidget *grade = parentWidget()
                             ? parentWidget()->findChild<QWidget *>(QStringLiteral("DBGrid1"))
                             : nullptr)
        grade->setFocus();
}

void TListaRapida::btnImprimeListaClick()
{
    imprime(m_dm.ModoEmail);
}

void TListaRapida::SpeedButton3Click()
{
    // The shared flag is on only during the mailing. imprime handles TecError itself, so the flag
    // is cleared after such a failure too.
    m_dm.ModoEmail = true;
    imprime(true);
    m_dm.ModoEmail = false;
}

// Reads the listed lines again in full by their c, as the items hold too little for the report.
// The report follows the order of the query, not that of the list.
void TListaRapida::imprime(bool email)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        auto espera =
            std::make_unique<Aguarde>(this, email ? QStringLiteral("Processando email")
                                                  : QString::fromUtf8("Processando relatório"));
        Connection &db = m_dm.dbt_tec();
        QList<int> cs;
        for (const Item &item : m_itens)
            cs << item.c;
        QList<RepTEC::Linha> linhas;
        // An empty list would give "IN ()", which is not valid SQL, so the query is skipped and
        // the document is built without lines.
        if (!cs.isEmpty()) {
            QStringList marcas;
            QVariantList valores;
            for (int c : cs) {
                marcas << QStringLiteral("?");
                valores << c;
            }
            // One mark per item: three items give "c IN (?,?,?)", with the values bound in the
            // same order.
            QSqlQuery query = db.select(
                QStringLiteral("SELECT * FROM tec WHERE c IN (%1) ORDER BY posicao, tipo, ant")
                    .arg(marcas.join(QLatin1Char(','))),
                valores);
            while (query.next()) {
                const QSqlRecord record = query.record();
                QVariantMap tec;
                // Field names become lower-case keys, so lookups such as "posicao" work whatever
                // case the database reports.
                for (int i = 0; i < record.count(); ++i)
                    tec.insert(record.fieldName(i).toLower(), record.value(i));
                if (!tec.value(QStringLiteral("posicao")).toString().isEmpty())
                    linhas << RepTEC::CopiaLinha(m_dm, tec);
            }
        }
        const QString titulo = QString::fromUtf8("Relatório da TEC");
        const auto documento = AnaliticoTEC::MontaDocumentoLinhas(db, titulo, linhas);
        // The wait window set a cursor of its own on top of the one set at the start, so both are
        // undone here, before the mailing or the preview.
        espera.reset();
        QApplication::restoreOverrideCursor();
        if (email) {
            AnaliticoTEC::EnviaEmail(*documento->Paginas(), titulo);
            return;
        }
        TWPPreviewDlg WPPreviewDlg(this);
        // The preview gets pointers into `documento`, which must therefore live until Execute
        // returns.
        WPPreviewDlg.EditBox = &documento->RichEdit3;
        WPPreviewDlg.Header = &documento->Header;
        WPPreviewDlg.Footer = &documento->Footer;
        WPPreviewDlg.Page = documento->Page;
        WPPreviewDlg.WindowState = Qt::WindowMaximized;
        WPPreviewDlg.ZoomMode = wpPvFullPage;
        WPPreviewDlg.Execute();
    } catch (const TecError &error) {
        QApplication::restoreOverrideCursor();
        Dialogs::critical(this, QStringLiteral("VELMORA"), error.message());
    }
}
