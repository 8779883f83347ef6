/*
 * Carries a worksheet from its required-field check through saving to closing or deletion. The
 * working rows live in three datasets, header, items and debits, and in the matching tables, where
 * client, station and worksheet id pick them out. Closing and deleting first cancel the datasets'
 * pending edits and then remove the table rows. The functions keep no state of their own: the bool
 * they return tells the window whether to go on.
 */
#include "calculator/EncerramentoPlanilha.h"

#include "calculator/Dravik.h"
#include "calculator/GravacaoPlanilha.h"
#include "calculator/Numeracao.h"
#include "calculator/uDMCalculo.h"
#include "common/About.h"
#include "common/Ajuda.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QWidget>

namespace EncerramentoPlanilha {

void PreencheListas(TdmCalculo &dm, QComboBox *cliente, QComboBox *usuario)
{
    const bool todos = !dm.FiltraCliente();
    const std::pair<QComboBox *, const char *> listas[] = {{cliente, "nomepl"},
                                                           {usuario, "usuario"}};
    // A column name cannot be a bound value, so it is put into the SQL text, and comes only from
    // the fixed pairs above. Client and station are bound.
    for (const auto &[combo, nome] : listas) {
        const QString coluna = QLatin1String(nome);
        QSqlQuery q =
            todos ? dm.dbt_Calc().select(
                        QStringLiteral("select distinct %1 from planilha  order by %1").arg(coluna))
                  : dm.dbt_Calc().select(QStringLiteral("SELECT DISTINCT %1 FROM planilha WHERE "
                                                        "cliente = ? AND ip = ? ORDER BY %1")
                                             .arg(coluna),
                                         {dm.Cliente(), dm.IP()});
        // Filling the list is no change of the name.
        const QSignalBlocker semEventos(combo->lineEdit());
        // Clearing the list also empties the edit line, and the first item added can become the
        // current one. The typed name is therefore kept and put back, even if no saved worksheet
        // has it.
        const QString atual = combo->currentText();
        combo->clear();
        while (q.next())
            combo->addItem(q.value(0).toString());
        combo->setEditText(atual);
    }
}

bool vazio(const QComboBox *nome)
{
    return nome->currentText().trimmed().isEmpty();
}

bool Confere(QWidget *janela, std::initializer_list<Exigencia> exigencias,
             const std::function<void(QWidget *foco)> &mostra)
{
    // Checked in the order the caller lists them, and only the first missing one is told. `mostra`
    // may be empty, but `foco` must point to a widget.
    for (const Exigencia &e : exigencias) {
        if (!e.falta)
            continue;
        Dialogs::critical(
            janela, kTituloAplicacao,
            QStringLiteral("CAMPO OBRIGATÓRIO NÃO PREENCHIDO\rPor favor, entre com ") +
                QString::fromUtf8(e.pedido));
        if (mostra)
            mostra(e.foco);
        e.foco->setFocus();
        return false;
    }
    return true;
}

bool Grava(TdmCalculo &dm, QWidget *janela, int tag, const calculo::Status &calculo)
{
    if (!calculo.calculado()) {
        Dialogs::critical(janela, kTituloAplicacao,
                          QStringLiteral("A planilha não foi calculada e não foi gravada."));
        return false;
    }
    SqlDataset &cabecalho = dm.tbPlanilhaAtu();
    const int id = int(cabecalho.field(QStringLiteral("ID")).asInteger());
    // The request starts as a save in place, with the row's own ID given twice and its present
    // code. A Yes below replaces only the saved id and the code, so the other id still points to
    // the working rows.
    GravacaoPlanilha::Pedido pedido{id, id, cabecalho.field(QStringLiteral("CODIGO")).asString(),
                                    false};
    if (tag == 1 && Dialogs::question(janela, kTituloAplicacao,
                                      QStringLiteral("Deseja salvar como uma nova planilha?")) ==
                        QMessageBox::Yes) {
        // The counter is advanced only after the Yes, so saving in place uses up no number.
        pedido.idGravado =
            NumeroPlanilha(dm.Cliente(), dm.ProximoContador(TdmCalculo::Contador::Planilha));
        pedido.codigo = CodigoPlanilha(pedido.idGravado);
        pedido.novosNumeros = true;
    }
    // A TecError from here is not caught: it skips the success message and reaches the caller.
    GravacaoPlanilha::grava(dm, pedido);
    Dialogs::information(janela, kTituloAplicacao, QStringLiteral("Planilha gravada com sucesso!"));
    return true;
}

bool ConfirmaSaida(QWidget *janela)
{
    return Dialogs::question(janela, kTituloAplicacao,
                             QStringLiteral("Este procedimento irá sair da tela sem salvar suas "
                                            "alterações.\rDeseja Continuar?")) == QMessageBox::Yes;
}

bool Fecha(TdmCalculo &dm, QWidget *janela, int id, bool semPerguntar)
{
    if (!semPerguntar && !ConfirmaSaida(janela))
        return false;
    // Pending edits of the rows are dropped with them.
    for (SqlDataset *d : {&dm.tbItensAtu(), &dm.tbDiversosAtu(), &dm.tbPlanilhaAtu()})
        d->cancel();
    // A failed deletion is told to the user there but does not hold the window open; only the
    // user's own answer gives false.
    ApagaTrabalho(dm, id, janela);
    return true;
}

bool ApagaTrabalho(TdmCalculo &dm, int id, QWidget *janela)
{
    try {
        Connection &c = dm.dbt_Calc();
        // Finished before the deletes below remove this station's rows. If conclui throws, neither
        // esquece nor any delete runs, so the working rows remain.
        if (const auto pendente = GravacaoPlanilha::pendente(c, dm.Cliente(), dm.IP())) {
            GravacaoPlanilha::conclui(c, dm.Cliente(), dm.IP(), *pendente);
            GravacaoPlanilha::esquece(c, dm.Cliente(), dm.IP());
        }
        // The debit and item rows refer to the worksheet through `planilha`, the header row below
        // through its own `id`. The header goes last, so an error in the first two tables leaves
        // it in place.
        for (const char *tabela : {"debitoatual", "itematual"})
            c.execute(QStringLiteral("DELETE FROM %1 WHERE cliente = ? AND ip = ? AND planilha = ?")
                          .arg(QLatin1String(tabela)),
                      {dm.Cliente(), dm.IP(), id});
        c.execute(
            QStringLiteral("DELETE FROM planilhatual WHERE cliente = ? AND ip = ? AND id = ?"),
            {dm.Cliente(), dm.IP(), id});
        return true;
    } catch (const TecError &e) {
        Dialogs::critical(janela, kTituloAplicacao, e.message());
        return false;
    }
}

bool Exclui(TdmCalculo &dm, QWidget *janela, int tag, const QString &codigo)
{
    if (Dialogs::question(janela, kTituloAplicacao,
                          QStringLiteral("Deseja realmente excluir esta planilha?")) ==
        QMessageBox::No)
        return false;
    // Asked before anything is dropped, so a refusal keeps every edit.
    if (dm.EmUsoPorOutraEstacao(codigo)) {
        Dialogs::information(janela, kTituloAplicacao,
                             QStringLiteral("Desculpe, Exite outro usuário utilizando esta "
                                            "planilha.\rÉ impossível removê-la agora."));
        return false;
    }
    // Past both questions, pending edits are dropped before the rows they belong to are deleted.
    for (SqlDataset *d : {&dm.tbItensAtu(), &dm.tbDiversosAtu(), &dm.tbPlanilhaAtu()})
        d->cancel();
    // The deletion must stay on the left of the &&: with the tag tested first, it would not run
    // for worksheets whose tag is not 1. The warning is for opened worksheets only, and the result
    // is true even then, so the window closes.
    if (!dm.ExcluiPlanilha(codigo) && tag == 1)
        Dialogs::warning(janela, kTituloAplicacao,
                         QStringLiteral("A planilha gravada não foi excluída: ela foi salva por "
                                        "outra estação e só pode ser excluída nela."));
    return true;
}

void Ajuda(TdmCalculo &dm, int topico, QWidget *janela)
{
    if (!ShowHelpTopic(dm.dbt_Calc(), topico, janela))
        Dialogs::critical(janela, kTituloAplicacao,
                          QStringLiteral("Arquivo de ajuda não encontrado\rEntre em contato com a "
                                         "Velmora\rpara corrigir este erro\r") +
                              QLatin1String(kEmailSuporte));
}

} // namespace EncerramentoPlanilha
