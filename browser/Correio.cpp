/*
 * Shows the messages addressed to an installation, one at a time, beside a grid of their dates.
 * Seleciona reads the rows into m_mensagens and refills the grid, then hands over to Mostra,
 * through which the grid and the four navigation buttons also pass. The list, the grid rows and
 * m_atual share one index, so they have to change together. m_preenchendo marks grid changes made
 * by the code, so that they are not taken for a choice by the user. Printing works on the text
 * already in the viewer, with a title built from m_atual.
 */
#include "browser/Correio.h"
#include "ui_Correio.h"

#include "browser/DataForm.h"
#include "browser/ImpressaoNotas.h"
#include "browser/VisorRTF.h"
#include "common/Tools.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/richtext/PagedDocument.h"

#include <QApplication>
#include <QHeaderView>
#include <QScopeGuard>
#include <QSqlQuery>

namespace {

const QString kTitulo = QStringLiteral("Mensagens");

// The rows addressed to the client, to its first eight characters or to everyone.
const QString kDestino = QStringLiteral("(cliente = ? OR cliente = '*' OR cliente = ?)");

} // namespace

TFormMensagens::TFormMensagens(Tdm1 &dm, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::FormMensagens>()), m_dm(dm),
      m_impressao(std::make_unique<ImpressaoNotas>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    QTableWidget *grade = ui->DBGrid1;
    grade->setColumnCount(1);
    grade->setHorizontalHeaderLabels({QString::fromUtf8("Histórico")});
    grade->setColumnWidth(0, grade->maximumWidth() - 10);
    grade->verticalHeader()->hide();
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The row is -1 when the grid loses its current cell, which must not be read as a request for
    // the first message.
    connect(grade, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_preenchendo && row >= 0)
            Mostra(row);
    });
    VisorRTF::LigaLinks(ui->RichEdit1);

    addAction(ui->Historico);
    addAction(ui->Imprime);
    connect(ui->Historico, &QAction::triggered, this, &TFormMensagens::HistoricoExecute);
    connect(ui->Imprime, &QAction::triggered, this, &TFormMensagens::ImprimeExecute);
    connect(ui->btnHistorico, &QAbstractButton::clicked, this, &TFormMensagens::HistoricoExecute);
    connect(ui->btnImprimir, &QAbstractButton::clicked, this, &TFormMensagens::ImprimeExecute);
    connect(ui->btnFechar, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(ui->nbFirst, &QAbstractButton::clicked, this, [this] { Mostra(0); });
    connect(ui->nbPrior, &QAbstractButton::clicked, this, [this] { Mostra(m_atual - 1); });
    connect(ui->nbNext, &QAbstractButton::clicked, this, [this] { Mostra(m_atual + 1); });
    connect(ui->nbLast, &QAbstractButton::clicked, this,
            [this] { Mostra(int(m_mensagens.size()) - 1); });

    // A failed load is reported here and does not leave the constructor: the window still opens,
    // with an empty list. The box goes over the parent because this window is not on screen yet.
    try {
        Seleciona(true);
    } catch (const TecError &erro) {
        Dialogs::critical(parent, kTitulo, erro.message());
    }
}

TFormMensagens::~TFormMensagens() = default;

QString TFormMensagens::FiltroCliente(const QString &codigoCliente)
{
    return (codigoCliente.isEmpty() ? LeMaquina() : codigoCliente).toUpper();
}

bool TFormMensagens::HaMensagemAtual(Connection &db, const QString &codigoCliente,
                                     const QDate &hoje)
{
    const QString filtro = FiltroCliente(codigoCliente);
    // The row that expires last decides for all: if even that one does not qualify, no other can.
    // With no row the value converts to an invalid date and the answer is false.
    const QVariant expira =
        db.value(QStringLiteral("SELECT expira FROM mensagens WHERE ") + kDestino +
                     QStringLiteral(" AND expira >= ? ORDER BY expira DESC LIMIT 1"),
                 {filtro, filtro.left(8), hoje});
    const QDate ultimoDia = expira.toDate();
    return ultimoDia.isValid() && ultimoDia >= hoje;
}

void TFormMensagens::Seleciona(bool todas)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restaura = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const QString filtro = FiltroCliente(m_dm.CodigoCliente);
    // The values follow the order of the question marks in kDestino: the full code, then its first
    // eight characters. The date for expira comes third, so its condition must stay after
    // kDestino.
    QVariantList valores{filtro, filtro.left(8)};
    QString sql = QStringLiteral("SELECT C, Data, Mensagem FROM mensagens WHERE ") + kDestino;
    if (!todas) {
        sql += QStringLiteral(" AND expira >= ?");
        valores << QDate::currentDate();
    }
    // The query runs before the list is cleared, so if it throws, the former messages and grid
    // stay as they were. C breaks ties between messages of the same day, higher number first.
    QSqlQuery query =
        m_dm.dbt_tec().select(sql + QStringLiteral(" ORDER BY Data DESC, C DESC"), valores);
    m_mensagens.clear();
    while (query.next())
        m_mensagens << Mensagem{query.value(0).toInt(), query.value(1).toDate(),
                                query.value(2).toString()};
    ui->lbQuantidade->setText(QStringLiteral(" %1 Mensagem(s)").arg(m_mensagens.size()));

    m_preenchendo = true;
    const auto fim = qScopeGuard([this] { m_preenchendo = false; });
    QTableWidget *grade = ui->DBGrid1;
    grade->clearContents();
    grade->setRowCount(int(m_mensagens.size()));
    for (int row = 0; row < m_mensagens.size(); ++row)
        grade->setItem(row, 0, new QTableWidgetItem(DtoC(m_mensagens[row].data)));
    // Forgetting the index makes Mostra(0) load the text anew; with m_atual still 0 it would keep
    // the text of the former list.
    m_atual = -1;
    Mostra(0);
}

QList<int> TFormMensagens::Numeros() const
{
    QList<int> numeros;
    for (const Mensagem &m : m_mensagens)
        numeros << m.c;
    return numeros;
}

void TFormMensagens::Mostra(int indice)
{
    if (m_mensagens.isEmpty()) {
        m_atual = -1;
        ui->RichEdit1->clear();
        return;
    }
    // Callers may pass an index outside the list: with 5 messages, -1 becomes 0 and 5 becomes 4.
    indice = qBound(0, indice, int(m_mensagens.size()) - 1);
    if (indice != m_atual) {
        m_atual = indice;
        VisorRTF::Mostra(ui->RichEdit1, m_mensagens.at(indice).texto);
    }
    // setCurrentCell emits currentCellChanged, which would call Mostra again from within itself.
    m_preenchendo = true;
    ui->DBGrid1->setCurrentCell(indice, 0);
    m_preenchendo = false;
    ui->nbFirst->setEnabled(indice > 0);
    ui->nbPrior->setEnabled(indice > 0);
    ui->nbNext->setEnabled(indice < m_mensagens.size() - 1);
    ui->nbLast->setEnabled(indice < m_mensagens.size() - 1);
}

QString TFormMensagens::Titulo() const
{
    return QStringLiteral("Mensagem do dia %1")
        .arg(m_atual >= 0 ? DtoC(m_mensagens.at(m_atual).data) : QString());
}

void TFormMensagens::HistoricoExecute()
{
    ui->DBGrid1->setHidden(!ui->DBGrid1->isHidden());
    try {
        // Seleciona goes back to the first message, so the place is saved before it. It is kept as
        // an index, not as a message number, and Mostra clamps it if the list became shorter.
        const int atual = m_atual;
        Seleciona(true);
        Mostra(atual);
    } catch (const TecError &erro) {
        Dialogs::critical(this, kTitulo, erro.message());
    }
}

std::unique_ptr<PagedDocument> TFormMensagens::DocumentoImpressao()
{
    return m_impressao->Documento(m_dm.dbt_tec(), *ui->RichEdit1, Titulo(), nullptr);
}

void TFormMensagens::ImprimeExecute()
{
    try {
        m_impressao->Imprimir(this, m_dm.dbt_tec(), *ui->RichEdit1, Titulo(), nullptr);
    } catch (const TecError &erro) {
        Dialogs::critical(this, kTitulo, erro.message());
    }
}
