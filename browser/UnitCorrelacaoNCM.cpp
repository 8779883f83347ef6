/*
 * Lists the codes of one edition and, for the current one, its predecessors and successors in
 * other editions. A search goes from btnLocalizarClick to LocalizaNCM, which loads the year's
 * codes if needed and moves the dataset; the row change then reaches codigoMudou, which fills both
 * lists. Double-clicking a related code starts the same path for that code and year. m_carregando
 * silences codigoMudou while a year is loading, and m_anoCarregado tells which year the dataset
 * holds.
 */
#include "browser/UnitCorrelacaoNCM.h"
#include "ui_UnitCorrelacaoNCM.h"

#include "browser/DataForm.h"
#include "browser/PosicaoTEC.h"
#include "browser/RelTEC.h"
#include "browser/UnitDMMoedas.h"
#include "browser/reports/MolduraTEC.h"
#include "browser/reports/ReportCorrelacaoNCM.h"
#include "common/CaixaCodigo.h"
#include "common/WindowPlacement.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/SqlDataset.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QStandardItemModel>

using namespace CorrelacaoNCM;

namespace {

const QString kTitulo = QString::fromUtf8("CORRELAÇÕES");

// The settings shared by all three grids; the last column takes up whatever width is left.
void preparaGrade(QTableView &grade)
{
    grade.verticalHeader()->hide();
    grade.horizontalHeader()->setStretchLastSection(true);
    grade.verticalHeader()->setDefaultSectionSize(20);
}

} // namespace

TFormCorrelacaoNCM::TFormCorrelacaoNCM(Tdm1 &dm, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::FormCorrelacaoNCM>()), m_dm(dm),
      m_qOrigem(std::make_unique<SqlDataset>(dm.dbt_tec()))
{
    ui->setupUi(this);
    KeepMaximized(this);
    for (const Edicao &e : Edicoes())
        ui->ComboBox1->addItem(e.nome, e.ano);

    // The model reads from m_qOrigem, which was already created in the initialiser list but has no
    // open query yet.
    m_modelo = new DatasetModel(m_qOrigem.get(), this);
    m_modelo->setColumns({QStringLiteral("posicao"), QStringLiteral("descricao")},
                         {QString::fromUtf8("Código"), QString::fromUtf8("Descrição")});
    ui->DBGrid1->setModel(m_modelo);
    preparaGrade(*ui->DBGrid1);
    ui->DBGrid1->setColumnWidth(0, 110);
    Moedas::LigaGrade(*ui->DBGrid1, *m_modelo);
    // From here on each change of the current row, by search, mouse or keyboard, refreshes the
    // related lists.
    connect(m_modelo, &DatasetModel::currentRowChanged, this, &TFormCorrelacaoNCM::codigoMudou);

    const QStringList titulos = {QStringLiteral("ANO"), QString::fromUtf8("Código"),
                                 QString::fromUtf8("Descrição")};
    m_antecessoresModelo = new QStandardItemModel(0, 3, this);
    m_antecessoresModelo->setHorizontalHeaderLabels(titulos);
    m_sucessoresModelo = new QStandardItemModel(0, 3, this);
    m_sucessoresModelo->setHorizontalHeaderLabels(titulos);
    for (auto [grade, modelo] : {std::pair{ui->gridAntecessores, m_antecessoresModelo},
                                 std::pair{ui->gridSucessores, m_sucessoresModelo}}) {
        grade->setModel(modelo);
        preparaGrade(*grade);
        grade->setColumnWidth(0, 50);
        grade->setColumnWidth(1, 100);
        QFont negrito = grade->horizontalHeader()->font();
        negrito.setBold(true);
        grade->horizontalHeader()->setFont(negrito);
    }
    connect(ui->gridAntecessores, &QAbstractItemView::doubleClicked, this,
            &TFormCorrelacaoNCM::AntecessorDblClick);
    connect(ui->gridSucessores, &QAbstractItemView::doubleClicked, this,
            &TFormCorrelacaoNCM::SucessorDblClick);

    PreparaCaixaCodigo(*ui->edCodigo, *this);
    // Connected after the box was filled: the first addItem already changes the current index and
    // would otherwise start a search on a half-built window.
    connect(ui->ComboBox1, &QComboBox::currentIndexChanged, this, [this] { btnLocalizarClick(); });
    connect(ui->btnLocalizar, &QAbstractButton::clicked, this,
            &TFormCorrelacaoNCM::btnLocalizarClick);
    connect(ui->btnLimpar, &QAbstractButton::clicked, this, &TFormCorrelacaoNCM::btnLimparClick);
    connect(ui->btnImprimir, &QAbstractButton::clicked, this,
            &TFormCorrelacaoNCM::btnImprimirClick);
    connect(ui->btnEmail, &QAbstractButton::clicked, this, &TFormCorrelacaoNCM::btnEmailClick);
    connect(ui->btnFechar, &QAbstractButton::clicked, this, &QDialog::reject);
    ui->lbAno->setText(ui->ComboBox1->currentText());
    // The current edition's codes show from the start, the lists empty until a code is chosen.
    Moedas::Protegido(this, [this] { LocalizaNCM(QString(), Ano()); });
}

TFormCorrelacaoNCM::~TFormCorrelacaoNCM() = default;

// The year is the item's data, not its caption; with no item selected the result is 0.
int TFormCorrelacaoNCM::Ano() const
{
    return ui->ComboBox1->currentData().toInt();
}

QString TFormCorrelacaoNCM::Codigo() const
{
    return ui->edCodigo->text();
}

// Codes of three characters or fewer after trimming are ignored: "010" changes nothing, while
// "0101" is placed in the box and searched.
void TFormCorrelacaoNCM::SetNCM(const QString &posicao)
{
    if (posicao.trimmed().size() <= 3)
        return;
    ui->edCodigo->setText(posicao.trimmed());
    btnLocalizarClick();
}

// Makes `ano` the loaded edition and then moves to `posicao`. False means no match or an empty
// `posicao`, which merely loads the year. Errors from the dataset pass through to the caller.
bool TFormCorrelacaoNCM::LocalizaNCM(const QString &posicao, int ano)
{
    m_carregando = true;
    // Covers an exception from opening the query; without it the flag would stay set and the lists
    // would no longer follow the grid.
    const auto fim = qScopeGuard([this] { m_carregando = false; });
    if (ano != m_anoCarregado || !m_qOrigem->isActive()) {
        m_qOrigem->close();
        m_qOrigem->setSql(SqlCodigos(ano));
        m_qOrigem->open();
        // Set only after open() has returned, so a failed load is not remembered as the current
        // year.
        m_anoCarregado = ano;
    }
    // Cleared before locate, because the row change that locate causes must reach codigoMudou.
    m_carregando = false;
    if (posicao.isEmpty())
        return false;
    // A search that ends on the same row brings no row change, so the position is compared and the
    // refresh made by hand. Record numbers start at 1 and rows at 0: record 5 is passed on as row
    // 4.
    const int antes = m_qOrigem->recNo();
    if (!m_qOrigem->locate(QStringLiteral("posicao"), posicao, Dataset::PartialKey))
        return false;
    // Found on the row already current: the lists follow all the same.
    if (m_qOrigem->recNo() == antes)
        codigoMudou(m_qOrigem->recNo() - 1);
    return true;
}

void TFormCorrelacaoNCM::btnLocalizarClick()
{
    const int ano = Ano();
    ui->lbAno->setText(ui->ComboBox1->currentText());
    // Copied before the search, since a hit makes codigoMudou replace the box's text with the full
    // code found.
    const QString codigo = ui->edCodigo->text();
    bool achou = false;
    const bool ok = Moedas::Protegido(this, [&] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        achou = LocalizaNCM(codigo, ano);
    });
    // Told only when the search ran to its end, found nothing and had a code to look for. After an
    // error `ok` is false and this message would mislead.
    if (ok && !achou && !codigo.isEmpty())
        Dialogs::information(this, kTitulo,
                             QString::fromUtf8("A posição não foi encontrada no ano selecionado."));
}

// `linha` serves only to rule out "no row"; the code itself is read from the dataset's current
// record.
void TFormCorrelacaoNCM::codigoMudou(int linha)
{
    if (m_carregando || linha < 0 || m_qOrigem->isEmpty())
        return;
    const QString codigo = m_qOrigem->field(QStringLiteral("posicao")).asString();
    ui->lbAno->setText(ui->ComboBox1->currentText());
    ui->edCodigo->setText(codigo);
    Moedas::Protegido(this, [&] {
        // Uses the loaded year, not the one in the combo box, because btnLimparClick can change
        // the box without reloading the codes.
        LocalizarFilho(codigo, m_anoCarregado);
        LocalizarPai(codigo, m_anoCarregado);
    });
}

// Fills the model in the order of `lista`; the double-click handlers use the row number as an
// index into the same list, so the two must stay in step.
void TFormCorrelacaoNCM::mostraRelacionados(QStandardItemModel &modelo,
                                            const QList<Relacionado> &lista)
{
    // Removes the rows only; clear() would take the column headings as well.
    modelo.removeRows(0, modelo.rowCount());
    QFont negrito = font();
    negrito.setBold(true);
    for (const Relacionado &r : lista) {
        auto *ano = new QStandardItem(QString::number(r.ano));
        ano->setFont(negrito);
        ano->setTextAlignment(Qt::AlignCenter);
        modelo.appendRow({ano, new QStandardItem(r.ncm), new QStandardItem(r.descricao)});
    }
}

void TFormCorrelacaoNCM::LocalizarFilho(const QString &posicao, int ano)
{
    // The list is kept beside the model because the double click and the report need the records
    // themselves, with the year as a number.
    m_sucessores = CorrelacaoNCM::Sucessores(m_dm.dbt_tec(), posicao, ano);
    mostraRelacionados(*m_sucessoresModelo, m_sucessores);
}

void TFormCorrelacaoNCM::LocalizarPai(const QString &posicao, int ano)
{
    m_antecessores = CorrelacaoNCM::Antecessores(m_dm.dbt_tec(), posicao, ano);
    mostraRelacionados(*m_antecessoresModelo, m_antecessores);
}

// `r` refers to an element of a list that the search replaces, so its code and year are both read
// before the search starts and not used afterwards.
void TFormCorrelacaoNCM::vaiPara(const Relacionado &r)
{
    ui->edCodigo->setText(r.ncm);
    const int indice = IndiceDoAno(r.ano);
    // Setting another index triggers the search through the combo box's signal. The same index
    // emits nothing, and an unknown year has no item; in both cases the search is called directly,
    // in the edition already selected.
    if (indice >= 0 && indice != ui->ComboBox1->currentIndex())
        ui->ComboBox1->setCurrentIndex(indice); // its change finds the code
    else
        btnLocalizarClick();
}

void TFormCorrelacaoNCM::AntecessorDblClick(const QModelIndex &index)
{
    // The row is checked against the list, as it is used directly as an index.
    if (index.isValid() && index.row() < m_antecessores.size())
        vaiPara(m_antecessores.at(index.row()));
}

void TFormCorrelacaoNCM::SucessorDblClick(const QModelIndex &index)
{
    if (index.isValid() && index.row() < m_sucessores.size())
        vaiPara(m_sucessores.at(index.row()));
}

void TFormCorrelacaoNCM::btnLimparClick()
{
    ui->edCodigo->clear();
    // Keeps the change of edition from starting a search; the grid and the related lists go on
    // showing what they had.
    const QSignalBlocker semBusca(ui->ComboBox1);
    ui->ComboBox1->setCurrentIndex(0);
}

// Prints the dataset's current record with the two lists as last filled, not the text in the code
// box. Without an open query or any record it does nothing.
void TFormCorrelacaoNCM::imprime(bool email)
{
    if (!m_qOrigem->isActive() || m_qOrigem->isEmpty())
        return;
    Moedas::Protegido(this, [&] {
        TqrCorrelacaoNCM qr(m_dm.dbt_tec());
        qr.SetRelacionados(m_antecessores, m_sucessores);
        qr.AddPosicao(ui->lbAno->text(), m_qOrigem->field(QStringLiteral("posicao")).asString(),
                      m_qOrigem->field(QStringLiteral("descricao")).asString());
        if (email)
            MolduraTEC::EnviaEmail(qr.report(), QStringLiteral("[TEC] - ") + ui->titulo->text());
        else
            MolduraTEC::Mostra(qr.report(), this, &qr.linhas(), qr.Titulo());
    });
}

void TFormCorrelacaoNCM::btnImprimirClick()
{
    imprime(false);
}

void TFormCorrelacaoNCM::btnEmailClick()
{
    imprime(true);
}

bool TFormCorrelacaoNCM::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != ui->edCodigo)
        return QDialog::eventFilter(watched, event);
    // A click empties the box for a new code; false lets the press continue, so the box still gets
    // focus and caret.
    if (event->type() == QEvent::MouseButtonPress) {
        ui->edCodigo->clear();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *tecla = static_cast<QKeyEvent *>(event);
    if (CaixaCodigo::Tecla(*ui->edCodigo, *tecla))
        return true;
    if (TeclaDaJanela(*tecla))
        return QDialog::eventFilter(watched, event);
    // Enter searches and is consumed here, so it does not go on to press the dialog's default
    // button.
    if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)
        btnLocalizarClick();
    else
        ui->edCodigo->setText(TRelTEC::organiza(ui->edCodigo->text(), tecla->key(), tecla->text()));
    return true; // every other key is the box's rule alone
}
