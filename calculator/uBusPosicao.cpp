/*
 * Finds one tariff line and hands it back as an Escolha. Showing the dialog opens the shared qTec
 * dataset, which the grid displays; the position box, the description search and the grid all work
 * by moving qTec's current record, and escolhe reads whichever record is current. The search keeps
 * its matches in a dataset of its own, m_ocorrencias, and finds each one in qTec by its c value.
 * Closing the dialog goes through done, which closes qTec, so the choice has to be copied out
 * before accept is called.
 */
#include "calculator/uBusPosicao.h"

#include "calculator/Ampulheta.h"
#include "calculator/Dravik.h"
#include "calculator/OpcoesTributo.h"
#include "calculator/uDMCalculo.h"
#include "calculator/uExs.h"
#include "common/CaixaCodigo.h"
#include "common/RTFTools.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/SqlDataset.h"
#include "ui_uBusPosicao.h"

#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <map>

namespace {

// Both are indexes into the column list the constructor gives setColumns, so reordering that list
// means changing them too.
constexpr int kColunaPosicao = 0;
constexpr int kColunaII = 2;

// Kinds of line whose position the grid leaves blank: chapters, Dravik's own lines and the Ex
// lines of GATT, IPI and II.
bool escondePosicao(int tipo)
{
    return tipo == 0 || tipo == 5 || tipo == 40 || tipo == 41 || tipo == 42;
}

// Paints a row using fields the grid may not show, such as tipo, conv and obsex. They are read
// from the dataset by the row number of the index, so row n of the model must be record n of the
// dataset; a sorting or filtering proxy in between would break that.
class Pintura : public QStyledItemDelegate
{
public:
    Pintura(SqlDataset &tec, QObject *parent) : QStyledItemDelegate(parent), m_tec(tec) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call fills text, font and palette from the model, so it has to come first; the
        // lines below override what it set.
        QStyledItemDelegate::initStyleOption(option, index);
        option->palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::yellow);
        option->palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
        const int linha = index.row();
        const int tipo = m_tec.valueAt(linha, m_tec.fieldIndex(QStringLiteral("tipo"))).toInt();
        if (index.column() == kColunaPosicao) {
            // The position column returns before the font and colour step, so it keeps the grid's
            // normal look whatever the line's kind.
            if (escondePosicao(tipo))
                option->text.clear();
            return;
        }
        QColor cor = option->palette.color(QPalette::Text);
        dravik::TfrmExs::FonteDoTipo(tipo, option->font, cor);
        option->palette.setColor(QPalette::Text, cor);
        if (index.column() == kColunaII) {
            option->displayAlignment = Qt::AlignCenter;
            const QString conv =
                m_tec.valueAt(linha, m_tec.fieldIndex(QStringLiteral("conv"))).toString().trimmed();
            // A line without a convergence code, or with one missing from the map, keeps its own
            // II text. A known code replaces it: with a rate of "12" the cell reads 12, and with
            // an empty rate it shows the line's obsex text.
            if (!conv.isEmpty()) {
                const auto it = m_convergencia.find(conv);
                if (it != m_convergencia.end()) {
                    option->text =
                        it->second.isEmpty()
                            ? m_tec.valueAt(linha, m_tec.fieldIndex(QStringLiteral("obsex")))
                                  .toString()
                            : it->second;
                }
            }
        }
    }

public:
    // The current year's rates by convergence code, read once.
    std::map<QString, QString> m_convergencia;

private:
    SqlDataset &m_tec;
};

QString texto(const SqlDataset &d, const char *campo)
{
    return d.field(QLatin1String(campo)).asString();
}

} // namespace

TfrmBusPosicao::TfrmBusPosicao(TdmCalculo &dm, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmBusPosicao>()), m_dm(dm),
      m_ocorrencias(std::make_unique<SqlDataset>(dm.dbt_Calc()))
{
    ui->setupUi(this);
    setWindowTitle(TituloComFornecedor());
    BordaFixa(this);
    // The model is built on qTec while the dataset may still be closed; showEvent opens it.
    m_modelo = new DatasetModel(&dm.qTec(), this);
    m_modelo->setColumns({QStringLiteral("Posicao"), QStringLiteral("Descricao"),
                          QStringLiteral("II"), QStringLiteral("IPI"), QStringLiteral("PIS"),
                          QStringLiteral("CONFINS"), QStringLiteral("_TipoEx")},
                         {QStringLiteral("NCM/SH"), QStringLiteral("DESCRIÇÃO"),
                          QStringLiteral("II"), QStringLiteral("IPI"), QStringLiteral("PIS"),
                          QStringLiteral("COFINS"), QStringLiteral("TIPO")});
    QTableView *grade = ui->frmfrm;
    grade->setModel(m_modelo);
    grade->verticalHeader()->hide();
    grade->verticalHeader()->setDefaultSectionSize(19);
    grade->setColumnWidth(0, 90);
    grade->setColumnWidth(1, 458);
    for (int c = 2; c < 6; ++c)
        grade->setColumnWidth(c, 50);
    // Wide enough for its title.
    grade->setColumnWidth(5, 62);
    grade->horizontalHeader()->setStretchLastSection(true);
    // showEvent casts the grid's delegate back to Pintura without a check, so a delegate of
    // another type can't be set here alone.
    grade->setItemDelegate(new Pintura(dm.qTec(), grade));
    // This connection and the next keep the dataset's current record and the grid's selection
    // together in both directions. The round trip ends because the selection model doesn't signal
    // again for a row that is already current.
    connect(m_modelo, &DatasetModel::currentRowChanged, this, [this](int row) {
        if (row >= 0) {
            ui->frmfrm->selectRow(row);
            ui->frmfrm->scrollTo(m_modelo->index(row, 0));
        }
    });
    connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &atual) {
                if (atual.isValid())
                    m_modelo->setCurrentRow(atual.row());
            });
    connect(grade, &QAbstractItemView::doubleClicked, this, &TfrmBusPosicao::frmfrmDblClick);
    connect(ui->INICIA, &QAbstractButton::clicked, this, &TfrmBusPosicao::INICIAClick);
    connect(ui->edtBusca, &QLineEdit::textChanged, this, &TfrmBusPosicao::edtBuscaChange);
    connect(ui->MaskEdit1, &QLineEdit::textChanged, this, &TfrmBusPosicao::MaskEdit1Change);
    connect(ui->sair, &QAbstractButton::clicked, this, &QDialog::reject);
    // Builds the slot of a step button from the Dataset move it makes. Without an open search the
    // button does nothing, which is also the state after the search text is edited.
    const auto passo = [this](void (Dataset::*mover)()) {
        return [this, mover] {
            if (!m_ocorrencias->isActive())
                return;
            (m_ocorrencias.get()->*mover)();
            vaiParaOcorrencia();
        };
    };
    connect(ui->nbFirst, &QAbstractButton::clicked, this, passo(&Dataset::first));
    connect(ui->nbPrior, &QAbstractButton::clicked, this, passo(&Dataset::prior));
    connect(ui->nbNext, &QAbstractButton::clicked, this, passo(&Dataset::next));
    connect(ui->nbLast, &QAbstractButton::clicked, this, passo(&Dataset::last));
    for (QWidget *w : {static_cast<QWidget *>(ui->edtBusca), static_cast<QWidget *>(ui->MaskEdit1),
                       static_cast<QWidget *>(grade)})
        w->installEventFilter(this);
}

TfrmBusPosicao::~TfrmBusPosicao() = default;

void TfrmBusPosicao::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog shown again while qTec is still open, for instance after being minimised, keeps its
    // record and its rates.
    if (m_dm.qTec().isActive())
        return;
    try {
        Ampulheta ampulheta;
        m_dm.qTec().open();
        // The convergence rates of the year are read once for the grid's II column.
        auto *pintura = static_cast<Pintura *>(ui->frmfrm->itemDelegate());
        // Has its own try so that a failure here costs just the convergence rates, while a failure
        // to open qTec reaches the outer catch and is reported.
        try {
            m_dm.AbreqryANOCONV();
            SqlDataset &conv = m_dm.qryANOCONV();
            for (conv.first(); !conv.eof(); conv.next()) {
                // The rate is taken by place, as the third field, so the query's field order
                // matters here.
                pintura->m_convergencia[conv.field(QStringLiteral("cod")).asString().trimmed()] =
                    conv.field(conv.fieldNames().value(2)).asString().trimmed();
            }
            conv.close();
        } catch (const TecError &) {
            // A year without its column: the grid shows the lines' own II.
        }
        ui->frmfrm->setCurrentIndex(m_modelo->index(0, 0));
    } catch (const TecError &e) {
        Dialogs::critical(this, kTituloAplicacao, e.message());
    }
}

// Both accept and reject end here, so qTec is closed whether or not a line was chosen, and the
// next showing reads it afresh.
void TfrmBusPosicao::done(int result)
{
    m_dm.qTec().close();
    QDialog::done(result);
}

void TfrmBusPosicao::INICIAClick()
{
    ui->Stat->setText(QStringLiteral("Buscando..."));
    QString termo = ui->edtBusca->text();
    RemoveAcentos(termo);
    // If removing the accents changed the text, this fires edtBuscaChange, which closes the
    // matches. It therefore has to happen before the new search is opened.
    ui->edtBusca->setText(termo);
    ui->sair->setText(QStringLiteral("&Cancela"));
    try {
        Ampulheta ampulheta;
        QStringList padroes;
        // Whole-word search looks for the term next to blanks: "cabo" becomes "cabo %", "% cabo %"
        // and "% cabo", for the start, middle and end of a description. Otherwise the single
        // pattern "%cabo%" also finds it inside longer words.
        if (ui->inteira->isChecked())
            padroes << termo + QStringLiteral(" %")
                    << QStringLiteral("% ") + termo + QStringLiteral(" %")
                    << QStringLiteral("% ") + termo;
        else
            padroes << QStringLiteral("%") + termo + QStringLiteral("%");
        // Each pattern gets a numbered parameter, so three patterns give p0, p1 and p2 joined by
        // OR. The loop that sets the values must build the same names.
        QStringList condicoes;
        for (int i = 0; i < padroes.size(); ++i)
            condicoes << QStringLiteral("descricao LIKE :p%1").arg(i);
        m_ocorrencias->close();
        // The matches in the grid's order, so the step buttons walk down the tariff.
        m_ocorrencias->setSql(QStringLiteral("SELECT c, tipo FROM tec WHERE (") +
                              condicoes.join(QStringLiteral(" OR ")) +
                              QStringLiteral(") ORDER BY posicao, tipo, ant"));
        for (int i = 0; i < padroes.size(); ++i)
            m_ocorrencias->setParam(QStringLiteral("p%1").arg(i), padroes[i]);
        m_ocorrencias->open();
    } catch (const TecError &e) {
        Dialogs::critical(this, kTituloAplicacao, e.message());
        return;
    }
    if (m_ocorrencias->isEmpty()) {
        Dialogs::information(
            this, kTituloAplicacao,
            QStringLiteral("Descrição \"%1\" não encontrada na TEC.").arg(ui->edtBusca->text()));
        // Clearing the box fires edtBuscaChange, which resets the count and closes the matches;
        // the close below serves a box that was already empty. The message above needs the text,
        // so it comes first.
        ui->edtBusca->clear();
        ui->edtBusca->setFocus();
        m_ocorrencias->close();
        return;
    }
    m_ocorrencias->first();
    ui->Progress->setMaximum(m_ocorrencias->recordCount());
    ui->Label3->setText(QString::number(m_ocorrencias->recordCount()) +
                        QStringLiteral(" Ocorrências"));
    vaiParaOcorrencia();
    ui->Stat->setText(
        QStringLiteral("Clique duas vezes sobre o item desejado para enviá-lo para a planílha."));
}

// The grid follows the current match; a match the grid does not hold (kind 5) leaves it.
void TfrmBusPosicao::vaiParaOcorrencia()
{
    ui->Progress->setValue(m_ocorrencias->recNo());
    m_dm.qTec().locate(QStringLiteral("c"), m_ocorrencias->field(QStringLiteral("c")).value());
}

// Matches belong to the text they were searched with, so an edit drops them. Their closed state is
// what tells edtBuscaKeyPress to search again instead of stepping.
void TfrmBusPosicao::edtBuscaChange()
{
    if (m_ocorrencias->isActive())
        m_ocorrencias->close();
    ui->Label3->setText(QStringLiteral("0 Ocorrências"));
}

// Enter searches first and then steps. With 3 matches, the first Enter shows match 1, the next two
// show 2 and 3, and a fourth stays on 3.
void TfrmBusPosicao::edtBuscaKeyPress()
{
    if (ui->edtBusca->text().isEmpty())
        return;
    if (!m_ocorrencias->isActive()) {
        INICIAClick();
        return;
    }
    if (m_ocorrencias->recNo() < m_ocorrencias->recordCount()) {
        m_ocorrencias->next();
        vaiParaOcorrencia();
    }
}

// Typing 3 after "8471" gives "8471.3", and 1 after "8471.30" gives "8471.30.1". Ten characters is
// the full length, so further digits are ignored, as is a key that isn't a digit.
QString TfrmBusPosicao::DigitaPosicao(const QString &texto, QChar tecla, bool apaga)
{
    QString t = texto;
    if (apaga)
        t.chop(1);
    else if (tecla.isDigit() && t.size() < 10) {
        if (t.size() == 4 || t.size() == 7)
            t += QLatin1Char('.');
        t += tecla;
    }
    // Lengths 5 and 8 mean a dot was left at the end: Backspace on "8471.3" leaves "8471.", which
    // becomes "8471".
    if (t.size() == 5 || t.size() == 8)
        t.chop(1);
    return t;
}

// Runs at each change of the box, jumping to a position by its leading characters; an emptied box
// returns to the first line.
void TfrmBusPosicao::MaskEdit1Change()
{
    SqlDataset &tec = m_dm.qTec();
    if (!tec.isActive())
        return;
    const QString texto = ui->MaskEdit1->text();
    if (texto.isEmpty())
        tec.first();
    else
        tec.locate(QStringLiteral("posicao"), texto, Dataset::PartialKey);
}

void TfrmBusPosicao::frmfrmDblClick()
{
    escolhe(true);
}

void TfrmBusPosicao::escolhe(bool duploClique)
{
    SqlDataset &tec = m_dm.qTec();
    if (!tec.isActive() || tec.isEmpty())
        return;
    const QString posicao = texto(tec, "Posicao");
    // A chapter, heading or sub-heading line has no rates to calculate with, however chosen.
    if (posicao.size() <= 9) {
        Dialogs::critical(this, kTituloAplicacao,
                          QStringLiteral("Não é possível fazer cálculo com essa posição"));
        return;
    }
    Escolha e;
    e.c = int(tec.field(QStringLiteral("c")).asInteger());
    e.posicao = posicao;
    // The rates come from the record's own II and IPI fields, not from the text Pintura may put in
    // the II column.
    e.ii = OpcoesTributo::aliquotaDaTec(OpcoesTributo::Imposto::II, texto(tec, "II")).valor;
    e.ipi = OpcoesTributo::aliquotaDaTec(OpcoesTributo::Imposto::IPI, texto(tec, "IPI")).valor;
    e.descricao = texto(tec, "descricao");
    e.nve = !texto(tec, "NVE").trimmed().isEmpty();
    e.duploClique = duploClique;
    // Set nowhere else, so a dialog cancelled without a choice leaves Escolhida empty.
    m_escolha = e;
    accept();
}

bool TfrmBusPosicao::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *tecla = static_cast<QKeyEvent *>(event);
    const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
    if (watched == ui->MaskEdit1) {
        // CaixaCodigo gets the key first; only what it declines is treated as typing.
        if (CaixaCodigo::Tecla(*ui->MaskEdit1, *tecla))
            return true;
        // Every other key is the box's own: digits build the position, Backspace takes one
        // back.
        if (tecla->key() == Qt::Key_Tab || tecla->key() == Qt::Key_Backtab || enter ||
            tecla->key() == Qt::Key_Escape)
            return QDialog::eventFilter(watched, event);
        // Keys such as the arrows carry no text and become a null character, which DigitaPosicao
        // ignores, leaving the box as it was.
        const QString t = tecla->text();
        ui->MaskEdit1->setText(DigitaPosicao(ui->MaskEdit1->text(),
                                             t.isEmpty() ? QChar() : t.front(),
                                             tecla->key() == Qt::Key_Backspace));
        return true;
    }
    // Returning true keeps Enter from reaching QDialog, which would press the default button.
    if (enter && watched == ui->edtBusca) {
        edtBuscaKeyPress();
        return true;
    }
    if (enter && watched == ui->frmfrm) {
        escolhe(false);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
