/*
 * Lists, adds, changes and deletes the debits held in tbDiversosAtu. Button clicks pass through
 * m_protege into the slots; m_painel remembers whether the open entry panel adds or changes, and
 * btngravarClick reads it to tell Grava which to do. Selecting a grid row moves the dataset's
 * current row, and changing and deleting act on that row. Slots that alter the rows finish by
 * summing them again, which also sets the buttons. The static functions use no page state, only
 * the data module and their arguments.
 */
#include "calculator/DebitosPlanilha.h"

#include "calculator/Controles.h"
#include "calculator/Dravik.h"
#include "calculator/LinhasTrabalho.h"
#include "calculator/calculo/Arredondamento.h"
#include "calculator/calculo/Formatos.h"
#include "calculator/uDMCalculo.h"
#include "calculator/uDescricao.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/SqlDataset.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLocale>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

// Money cells of the debit grid.
class ValorDaGrade : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The amounts as the total under the grid shows them, with the thousands separator.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Column 1 is ValorBR in the list PreparaGrade gives the model; the description keeps the
        // base class's look.
        if (index.column() != 1)
            return;
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        bool ok = false;
        // EditRole gives the amount itself, not its display text. A cell that does not convert to
        // a number keeps the text the base class set.
        const double v = index.data(Qt::EditRole).toDouble(&ok);
        if (ok)
            option->text = calculo::textoValor(v, calculo::Separadores::de(QLocale()));
    }
};

} // namespace

using LinhasTrabalho::numero;
using LinhasTrabalho::texto;

// The widgets in `campos` must already exist, as their pointers are used right here. The page is a
// child of `janela` and is deleted with it.
DebitosPlanilha::DebitosPlanilha(TdmCalculo &dm, Campos campos, Debitos::Forma forma,
                                 std::function<void()> aoCancelar, Protege protege, QWidget *janela)
    : QObject(janela), m_dm(dm), m_c(campos), m_forma(forma), m_aoCancelar(std::move(aoCancelar)),
      m_protege(std::move(protege)), m_janela(janela)
{
    PreparaGrade(m_dm, m_c.grade,
                 forma == Debitos::Forma::AdicaoUnica ? QStringLiteral("VALOR")
                                                      : QStringLiteral("VALOR R$"));

    // The slot pointer is captured by value because the click comes long after this call. The
    // inner lambda captures by reference, so m_protege has to run it before returning, not store
    // it for later.
    auto clique = [this](QAbstractButton *b, void (DebitosPlanilha::*slot)()) {
        connect(b, &QAbstractButton::clicked, this,
                [this, slot] { m_protege([&] { (this->*slot)(); }); });
    };
    clique(m_c.novo, &DebitosPlanilha::btnNovoClick);
    clique(m_c.alterar, &DebitosPlanilha::btnAltItemClick);
    clique(m_c.excluir, &DebitosPlanilha::btnExcItemClick);
    clique(m_c.gravar, &DebitosPlanilha::btngravarClick);
    clique(m_c.cancelar, &DebitosPlanilha::btncancelitemClick);
    clique(m_c.busca, &DebitosPlanilha::sbBuscaClick);
    m_c.valor->setAceitaNegativo(true); // a debit may be a credit
    connect(m_c.total, &CampoValor::alterado, this, [this] { m_protege([&] { totalChange(); }); });
    Controles::maiusculas(m_c.descricao);
}

void DebitosPlanilha::PreparaGrade(TdmCalculo &dm, QTableView *grade, const QString &valor)
{
    auto *modelo = new DatasetModel(&dm.tbDiversosAtu(), grade);
    modelo->setColumns({QStringLiteral("Descricao"), QStringLiteral("ValorBR")},
                       {QStringLiteral("DESCRIÇÃO"), valor});
    grade->setModel(modelo);
    // A view does not own its delegate; the parent given here is what deletes it.
    grade->setItemDelegate(new ValorDaGrade(grade));
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grade->setColumnWidth(1, 130);
    // This must follow setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    QObject::connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, modelo,
                     [modelo](const QModelIndex &atual) {
                         if (atual.isValid())
                             modelo->setCurrentRow(atual.row());
                     });
}

// Rows are read by number, without stepping the current record through them. An empty list gives
// 0; a debit of 100 and a credit of -30 give 70.
double DebitosPlanilha::Total(TdmCalculo &dm)
{
    SqlDataset &d = dm.tbDiversosAtu();
    d.open();
    double total = 0;
    for (int linha = 0; linha < d.recordCount(); ++linha)
        total += d.valueAt(linha, d.fieldIndex(QStringLiteral("ValorBR"))).toDouble();
    return total;
}

void DebitosPlanilha::Grava(TdmCalculo &dm, bool novo, int planilha, const QString &descricao,
                            double valor, Debitos::Forma forma)
{
    SqlDataset &d = dm.tbDiversosAtu();
    const SqlDataset &cabecalho = dm.tbPlanilhaAtu();
    // Changing needs a current debit: without one nothing is written and the caller gets no error.
    if (!novo && (!d.isActive() || d.isEmpty()))
        return;
    const Debitos::Conversao conversao = Debitos::converteEntrada(
        valor, numero(cabecalho, "COTACAOUSD"), numero(cabecalho, "COTACAOME"), forma);
    if (novo) {
        // The number is drawn before append, so a failure to get one leaves no half-made row in
        // the dataset.
        const qint64 id = dm.ProximoContadorLivre(TdmCalculo::Contador::Diversos, planilha);
        d.append();
        d.setValue(QStringLiteral("id"), id);
        d.setValue(QStringLiteral("Planilha"), planilha);
        d.setValue(QStringLiteral("ip"), texto(cabecalho, "IP"));
    }
    // For a change no row was appended, so these values go into the current one; its id, Planilha
    // and ip stay as they are.
    d.setValue(QStringLiteral("Descricao"), descricao);
    d.setValue(QStringLiteral("ValorBR"), valor);
    d.setValue(QStringLiteral("ValorUSD"), conversao.valorUsd);
    // When the conversion yields no other-currency value, the column is left untouched.
    if (conversao.valorMe)
        d.setValue(QStringLiteral("ValorME"), *conversao.valorMe);
    try {
        d.post();
    } catch (const TecError &) {
        // Drops the refused values from the dataset before the error goes on to the caller.
        d.cancel();
        throw;
    }
    // The list is in the description's order: the debit takes its place there at once.
    const QVariant id = d.field(QStringLiteral("id")).value();
    // The id is read before the refresh, since re-reading can leave another row current. Locating
    // it makes the debit just written the target of the next change or deletion.
    d.refresh();
    d.locate(QStringLiteral("id"), id);
}

void DebitosPlanilha::SomaDebitos()
{
    m_c.total->setValor(Total(m_dm));
    // Called directly as well as through the total's signal, because the rows can change while the
    // sum does not: debits of 10 and -10 give 0, just like an empty list.
    totalChange();
}

void DebitosPlanilha::totalChange()
{
    const bool linhas = m_dm.tbDiversosAtu().isActive() && !m_dm.tbDiversosAtu().isEmpty();
    // Both buttons also stay off while the entry panel shows, so the row being edited cannot be
    // deleted or reloaded from under it.
    m_c.alterar->setEnabled(linhas && !m_c.painel->isVisible());
    m_c.excluir->setEnabled(linhas && !m_c.painel->isVisible());
}

void DebitosPlanilha::btnNovoClick()
{
    for (QAbstractButton *b : {m_c.novo, m_c.alterar, m_c.excluir})
        b->setEnabled(false);
    // Mode 1 makes btngravarClick append a row; it stays set for as long as the user goes on
    // adding items.
    m_painel = 1;
    m_c.painel->setVisible(true);
    m_c.descricao->setFocus();
}

void DebitosPlanilha::btnAltItemClick()
{
    SqlDataset &d = m_dm.tbDiversosAtu();
    if (!d.isActive() || d.isEmpty())
        return;
    for (QAbstractButton *b : {m_c.novo, m_c.alterar, m_c.excluir})
        b->setEnabled(false);
    // Mode 2 makes btngravarClick write back to the dataset's current row, the one loaded into the
    // boxes here.
    m_painel = 2;
    m_c.painel->setVisible(true);
    m_c.descricao->setText(texto(d, "Descricao"));
    m_c.valor->setValor(numero(d, "ValorBR"));
    m_c.descricao->setFocus();
}

void DebitosPlanilha::Exclui(TdmCalculo &dm)
{
    SqlDataset &d = dm.tbDiversosAtu();
    if (!d.isActive() || d.isEmpty())
        return;
    d.remove();
    d.refresh();
}

void DebitosPlanilha::btnExcItemClick()
{
    Exclui(m_dm);
    // Once the last debit is gone, this also turns the change and delete buttons off.
    SomaDebitos();
}

void DebitosPlanilha::btngravarClick()
{
    // The text is fitted to the column width before the check, so what is checked is what gets
    // stored.
    const QString descricao = Controles::cabe(m_c.descricao->text(), Debitos::kLarguraDescricao);
    const double valor = m_c.valor->valor();
    // An empty answer means the entry is good. Otherwise it is the message to show, and the focus
    // goes to the description if that is blank, else to the value.
    const QString falta = Debitos::confere(descricao, valor);
    if (!falta.isEmpty()) {
        Dialogs::critical(m_janela, kTituloAplicacao, falta);
        (descricao.trimmed().isEmpty() ? static_cast<QWidget *>(m_c.descricao)
                                       : static_cast<QWidget *>(m_c.valor))
            ->setFocus();
        return;
    }
    Grava(m_dm, m_painel == 1, m_c.edtID->text().toInt(), descricao, valor, m_forma);
    if (m_painel == 1) {
        // Summed here because answering Yes leaves the panel open and returns before
        // btncancelitemClick, which would do it otherwise.
        SomaDebitos();
        if (Dialogs::question(m_janela, kTituloAplicacao,
                              QStringLiteral("Inclusão concluída com sucesso!\rDeseja incluir "
                                             "novo item?")) == QMessageBox::Yes) {
            m_c.descricao->clear();
            m_c.valor->setValor(0);
            m_c.descricao->setFocus();
            return;
        }
    }
    m_c.descricao->clear();
    m_c.valor->setValor(0);
    // A finished save closes the panel the same way as a cancel, so m_aoCancelar runs after both.
    btncancelitemClick();
}

void DebitosPlanilha::btncancelitemClick()
{
    // The panel is hidden before SomaDebitos runs, because totalChange keeps the change and delete
    // buttons off while it is visible. m_aoCancelar comes last and finds the total up to date.
    m_c.painel->setVisible(false);
    m_painel = 0;
    m_c.novo->setEnabled(true);
    SomaDebitos();
    if (m_aoCancelar)
        m_aoCancelar();
}

void DebitosPlanilha::sbBuscaClick()
{
    m_c.descricao->clear();
    {
        TfrmDescricoes descricoes(m_dm, m_janela);
        descricoes.exec();
    }
    // Read only after the dialog is destroyed, and fitted to the same width btngravarClick
    // applies.
    m_c.descricao->setText(Controles::cabe(m_dm.DescricaoDebito, Debitos::kLarguraDescricao));
}
