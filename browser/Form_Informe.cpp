/*
 * Lists one year's bulletins in a grid and shows the text of the current one in a rich text
 * viewer, which find, print and mail then work on. The first show reads the years and opens the
 * newest. Each change of year or order goes through Selecionar, which reloads m_informes, resets
 * m_atual and refills the grid. Grid row n is m_informes[n], and m_atual is the index that the
 * viewer, the title and the number shown depend on, with -1 for an empty list.
 */
#include "browser/Form_Informe.h"
#include "ui_Form_Informe.h"

#include "browser/DataForm.h"
#include "browser/ImpressaoNotas.h"
#include "browser/UnitDMMoedas.h"
#include "browser/VisorRTF.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/richtext/PagedDocument.h"

#include <QHeaderView>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTextDocumentFragment>

namespace {

const QString kTitulo = QStringLiteral("INFORME");

} // namespace

TFormInforme::TFormInforme(Tdm1 &dm, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::FormInforme>()), m_dm(dm),
      m_impressao(std::make_unique<ImpressaoNotas>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowState(Qt::WindowMaximized);
    ui->Splitter1->setStretchFactor(1, 1);

    QTableWidget *grade = ui->Grid1;
    grade->setColumnCount(3);
    grade->horizontalHeader()->hide(); // the sort buttons above name the columns
    grade->verticalHeader()->hide();
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setColumnWidth(0, 14);
    grade->setColumnWidth(1, 80);
    grade->horizontalHeader()->setStretchLastSection(true);
    grade->setMinimumWidth(280);
    // These widths repeat those of columns 0 and 1, 14 plus the grid's frame and 80, so that each
    // button stands over its column. Change them together.
    ui->sbOrdem->setFixedWidth(14 + grade->frameWidth());
    ui->sbInforme->setFixedWidth(80);
    // Only the first argument of the signal, the new row, is taken. It is -1 when no cell is
    // current, and rows reported while the grid is being filled are ignored.
    connect(grade, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_preenchendo || row < 0 || row >= m_informes.size())
            return;
        m_atual = row;
        mostraAtual();
    });

    VisorRTF::LigaLinks(ui->RichEdit1);
    connect(ui->btnLocalizar, &QAbstractButton::clicked, this, &TFormInforme::btnLocalizarClick);
    connect(ui->btnImprimir, &QAbstractButton::clicked, this, &TFormInforme::btnImprimirClick);
    connect(ui->btnEmail, &QAbstractButton::clicked, this, &TFormInforme::btnEmailClick);
    connect(ui->btnFechar, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(ui->sbInforme, &QAbstractButton::clicked, this, &TFormInforme::sbInformeClick);
    connect(ui->sbPeriodo, &QAbstractButton::clicked, this, &TFormInforme::sbPeriodoClick);
    connect(ui->sbOrdem, &QAbstractButton::clicked, this, &TFormInforme::sbOrdemClick);
    // The activated signal comes only from a choice by the user, so setting the index in code does
    // not load a year.
    connect(ui->cbAno, &QComboBox::activated, this, &TFormInforme::cbAnoChange);
}

TFormInforme::~TFormInforme() = default;

// Anos and Selecionar let their errors through, so the handlers here that read the database run
// inside this wrapper.
bool TFormInforme::protegido(const std::function<void()> &acao)
{
    return Moedas::MostraErros(this, kTitulo, acao);
}

void TFormInforme::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_mostrado)
        return;
    // Set before the load, so a later show neither repeats it nor loses the year and order chosen
    // meanwhile, and a failed load is not retried by showing the window again.
    m_mostrado = true;
    protegido([this] {
        const QStringList anos = Anos();
        {
            const QSignalBlocker semTroca(ui->cbAno);
            ui->cbAno->clear();
            ui->cbAno->addItems(anos);
            // Without years the box has no choice, and anos.value(0) below gives an empty string
            // where an index into the empty list would fail.
            ui->cbAno->setCurrentIndex(anos.isEmpty() ? -1 : 0);
        }
        // The year the list shows, the newest that has bulletins; in January, before the first
        // bulletin of the year arrives, the list would otherwise stand empty under it.
        Selecionar(anos.value(0), Ordem::InformeDecrescente);
    });
    ui->RichEdit1->setFocus();
}

QStringList TFormInforme::Anos() const
{
    QSqlQuery query = m_dm.dbt_tec().select(
        QStringLiteral("SELECT DISTINCT ano FROM informe WHERE ano IS NOT NULL AND ano <> '' "
                       "ORDER BY ano DESC"));
    QStringList anos;
    while (query.next())
        anos << query.value(0).toString().trimmed();
    // DISTINCT ran on the untrimmed values, so two that differ only in trailing spaces can become
    // equal here. The first of them stays, which keeps the order of the query.
    anos.removeDuplicates();
    return anos;
}

void TFormInforme::Selecionar(const QString &ano, Ordem ordem)
{
    // Indexed by the numeric value of Ordem, so the entries must follow the order of the enum:
    // InformeDecrescente is 2 and picks " ORDER BY cod DESC". Cadastro is 0 and adds no ORDER BY.
    // In the period orders cod settles the order of equal headings.
    static const QString ordens[] = {
        QString(),
        QStringLiteral(" ORDER BY cod"),
        QStringLiteral(" ORDER BY cod DESC"),
        QStringLiteral(" ORDER BY cabecalho, cod"),
        QStringLiteral(" ORDER BY cabecalho DESC, cod DESC"),
    };
    m_ordem = ordem;
    // Only the fixed ORDER BY text is joined to the statement; the year is bound. The read comes
    // before the clear below, so an error thrown here leaves the listed bulletins in place.
    QSqlQuery query = m_dm.dbt_tec().select(
        QStringLiteral("SELECT cod, cabecalho, descricao FROM informe WHERE ano = ?") +
            ordens[int(ordem)],
        {ano});
    m_informes.clear();
    while (query.next())
        m_informes << Informe{query.value(0).toInt(), query.value(1).toString(),
                              query.value(2).toString()};
    m_atual = m_informes.isEmpty() ? -1 : 0;
    mostraOrdem();
    PreencheGrid1();
}

void TFormInforme::PreencheGrid1()
{
    // Shrinking the table and setting the current cell both emit currentCellChanged. Without the
    // flag, going from 12 rows to 3 with row 8 current would let the handler overwrite the m_atual
    // that Selecionar has just set. The guard clears the flag on every way out.
    m_preenchendo = true;
    const auto fim = qScopeGuard([this] { m_preenchendo = false; });
    QTableWidget *grade = ui->Grid1;
    grade->clearContents();
    grade->setRowCount(int(m_informes.size()));
    for (int row = 0; row < m_informes.size(); ++row) {
        grade->setItem(row, 0, new QTableWidgetItem());
        auto *numero = new QTableWidgetItem(QString::number(m_informes[row].cod));
        numero->setTextAlignment(Qt::AlignCenter);
        grade->setItem(row, 1, numero);
        grade->setItem(row, 2, new QTableWidgetItem(m_informes[row].cabecalho));
    }
    if (m_atual >= 0)
        grade->setCurrentCell(m_atual, 1);
    // Called directly because the handler was silenced, and because an empty list must also clear
    // the viewer.
    mostraAtual();
}

// An index of -1 shows an empty text. The focus moves to the viewer after each change of bulletin,
// so the keyboard then acts on the text and not on the grid.
void TFormInforme::mostraAtual()
{
    VisorRTF::Mostra(ui->RichEdit1, m_atual >= 0 ? m_informes.at(m_atual).descricao : QString());
    ui->RichEdit1->setFocus();
}

void TFormInforme::mostraOrdem()
{
    // Gives a button its arrow only when the current order is one of its two. With
    // PeriodoDecrescente, sbPeriodo points down and sbInforme has no arrow; with Cadastro neither
    // has one.
    const auto seta = [](Ordem ordem, Ordem crescente, Ordem decrescente) {
        return ordem == crescente     ? Qt::UpArrow
               : ordem == decrescente ? Qt::DownArrow
                                      : Qt::NoArrow;
    };
    ui->sbInforme->setArrowType(seta(m_ordem, Ordem::InformeCrescente, Ordem::InformeDecrescente));
    ui->sbPeriodo->setArrowType(seta(m_ordem, Ordem::PeriodoCrescente, Ordem::PeriodoDecrescente));
}

QString TFormInforme::FormatarTitulo() const
{
    const Informe atual = m_atual >= 0 ? m_informes.at(m_atual) : Informe();
    // One arg call fills the three places in a single pass, so a percent sign followed by a digit
    // in the heading is not replaced in turn. A number of 0 is left blank.
    return QStringLiteral("%1 - %2 de %3")
        .arg(ui->Panel5->text(), atual.cod ? QString::number(atual.cod) : QString(),
             atual.cabecalho);
}

int TFormInforme::InformeAtual() const
{
    return m_atual >= 0 ? m_informes.at(m_atual).cod : 0;
}

void TFormInforme::sbInformeClick()
{
    protegido([this] {
        // Only ascending turns into descending; any other order, including those by period, goes
        // to ascending first. As the list opens descending, the first click reverses it.
        Selecionar(ui->cbAno->currentText(), m_ordem == Ordem::InformeCrescente
                                                 ? Ordem::InformeDecrescente
                                                 : Ordem::InformeCrescente);
    });
}

void TFormInforme::sbPeriodoClick()
{
    protegido([this] {
        Selecionar(ui->cbAno->currentText(), m_ordem == Ordem::PeriodoCrescente
                                                 ? Ordem::PeriodoDecrescente
                                                 : Ordem::PeriodoCrescente);
    });
}

void TFormInforme::sbOrdemClick()
{
    protegido([this] { Selecionar(ui->cbAno->currentText(), Ordem::Cadastro); });
}

void TFormInforme::cbAnoChange()
{
    // A new year drops the order in use and starts again with the highest number first.
    protegido([this] { Selecionar(ui->cbAno->currentText(), Ordem::InformeDecrescente); });
}

void TFormInforme::btnLocalizarClick()
{
    VisorRTF::Localizar(ui->RichEdit1, this);
}

std::unique_ptr<PagedDocument> TFormInforme::DocumentoImpressao()
{
    // Takes the same connection, viewer and title as btnImprimirClick, but outside protegido, so
    // errors reach the caller.
    return m_impressao->Documento(m_dm.dbt_tec(), *ui->RichEdit1, FormatarTitulo(), nullptr);
}

void TFormInforme::btnImprimirClick()
{
    protegido([this] {
        m_impressao->Imprimir(this, m_dm.dbt_tec(), *ui->RichEdit1, FormatarTitulo(), nullptr);
    });
}

void TFormInforme::btnEmailClick()
{
    protegido([this] {
        // The whole bulletin, whatever is selected in the viewer.
        QTextEdit inteiro;
        // The selection belongs to the editor's cursor and not to the document, so a fresh editor
        // has none. The clone leaves the viewer untouched and, as a child of the local editor, is
        // destroyed with it.
        inteiro.setDocument(ui->RichEdit1->document()->clone(&inteiro));
        m_impressao->Enviar(this, m_dm.dbt_tec(), inteiro, FormatarTitulo(), nullptr);
    });
}
