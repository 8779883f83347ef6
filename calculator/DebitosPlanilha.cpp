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
        if (index.column() != 1)
            return;
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        bool ok = false;
        const double v = index.data(Qt::EditRole).toDouble(&ok);
        if (ok)
            option->text = calculo::textoValor(v, calculo::Separadores::de(QLocale()));
    }
};

} // namespace

using LinhasTrabalho::numero;
using LinhasTrabalho::texto;

DebitosPlanilha::DebitosPlanilha(TdmCalculo &dm, Campos campos, Debitos::Forma forma,
                                 std::function<void()> aoCancelar, Protege protege, QWidget *janela)
    : QObject(janela), m_dm(dm), m_c(campos), m_forma(forma), m_aoCancelar(std::move(aoCancelar)),
      m_protege(std::move(protege)), m_janela(janela)
{
    m_modelo = new DatasetModel(&m_dm.tbDiversosAtu(), this);
    m_modelo->setColumns({QStringLiteral("Descricao"), QStringLiteral("ValorBR")},
                         {QStringLiteral("DESCRIÇÃO"), forma == Debitos::Forma::AdicaoUnica
                                                           ? QStringLiteral("VALOR")
                                                           : QStringLiteral("VALOR R$")});
    m_c.grade->setModel(m_modelo);
    m_c.grade->setItemDelegate(new ValorDaGrade(m_c.grade));
    m_c.grade->verticalHeader()->hide();
    m_c.grade->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_c.grade->setColumnWidth(1, 130);
    connect(m_c.grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &atual) {
                if (atual.isValid())
                    m_modelo->setCurrentRow(atual.row());
            });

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
    connect(m_c.descricao, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int at = m_c.descricao->cursorPosition();
        m_c.descricao->setText(t.toUpper());
        m_c.descricao->setCursorPosition(at);
    });
}

void DebitosPlanilha::SomaDebitos()
{
    SqlDataset &d = m_dm.tbDiversosAtu();
    d.open();
    double total = 0;
    for (int linha = 1; linha <= d.recordCount(); ++linha)
        total += d.valueAt(linha - 1, d.fieldIndex(QStringLiteral("ValorBR"))).toDouble();
    m_c.total->setValor(total);
    totalChange();
}

void DebitosPlanilha::totalChange()
{
    const bool linhas = m_dm.tbDiversosAtu().isActive() && !m_dm.tbDiversosAtu().isEmpty();
    m_c.alterar->setEnabled(linhas && !m_c.painel->isVisible());
    m_c.excluir->setEnabled(linhas && !m_c.painel->isVisible());
}

void DebitosPlanilha::btnNovoClick()
{
    for (QAbstractButton *b : {m_c.novo, m_c.alterar, m_c.excluir})
        b->setEnabled(false);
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
    m_painel = 2;
    m_c.painel->setVisible(true);
    m_c.descricao->setText(texto(d, "Descricao"));
    m_c.valor->setValor(numero(d, "ValorBR"));
    m_c.descricao->setFocus();
}

void DebitosPlanilha::btnExcItemClick()
{
    SqlDataset &d = m_dm.tbDiversosAtu();
    if (!d.isActive() || d.isEmpty())
        return;
    d.remove();
    d.refresh();
    SomaDebitos();
}

void DebitosPlanilha::btngravarClick()
{
    const QString descricao = Controles::cabe(m_c.descricao->text(), Debitos::kLarguraDescricao);
    const double valor = m_c.valor->valor();
    const QString falta = Debitos::confere(descricao, valor);
    if (!falta.isEmpty()) {
        Dialogs::critical(m_janela, kTituloAplicacao, falta);
        (descricao.trimmed().isEmpty() ? static_cast<QWidget *>(m_c.descricao)
                                       : static_cast<QWidget *>(m_c.valor))
            ->setFocus();
        return;
    }
    SqlDataset &d = m_dm.tbDiversosAtu();
    const SqlDataset &cabecalho = m_dm.tbPlanilhaAtu();
    const Debitos::Conversao conversao = Debitos::converteEntrada(
        valor, numero(cabecalho, "COTACAOUSD"), numero(cabecalho, "COTACAOME"), m_forma);
    if (m_painel == 1) {
        const qint64 id =
            m_dm.ProximoContadorLivre(TdmCalculo::Contador::Diversos, m_c.edtID->text().toInt());
        d.append();
        d.setValue(QStringLiteral("id"), id);
        d.setValue(QStringLiteral("Planilha"), m_c.edtID->text().toInt());
        d.setValue(QStringLiteral("Descricao"), descricao);
        d.setValue(QStringLiteral("ValorBR"), valor);
        d.setValue(QStringLiteral("ValorUSD"), conversao.valorUsd);
        if (conversao.valorMe)
            d.setValue(QStringLiteral("ValorME"), *conversao.valorMe);
        d.setValue(QStringLiteral("ip"), texto(cabecalho, "IP"));
        try {
            d.post();
        } catch (const TecError &) {
            d.cancel();
            throw;
        }
        SomaDebitos();
        if (Dialogs::question(m_janela, kTituloAplicacao,
                              QStringLiteral("Inclusão concluída com sucesso!\rDeseja incluir "
                                             "novo item?")) == QMessageBox::Yes) {
            m_c.descricao->clear();
            m_c.valor->setValor(0);
            m_c.descricao->setFocus();
            return;
        }
    } else if (m_painel == 2 && d.isActive() && !d.isEmpty()) {
        d.setValue(QStringLiteral("Descricao"), descricao);
        d.setValue(QStringLiteral("ValorBR"), valor);
        d.setValue(QStringLiteral("ValorUSD"), conversao.valorUsd);
        if (conversao.valorMe)
            d.setValue(QStringLiteral("ValorME"), *conversao.valorMe);
        try {
            d.post();
        } catch (const TecError &) {
            d.cancel();
            throw;
        }
    }
    m_c.descricao->clear();
    m_c.valor->setValor(0);
    btncancelitemClick();
}

void DebitosPlanilha::btncancelitemClick()
{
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
    m_c.descricao->setText(Controles::cabe(m_dm.DescricaoDebito, Debitos::kLarguraDescricao));
}
