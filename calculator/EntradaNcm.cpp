/*
 * Looks up the tariff lines of a code and copies the chosen one into the addition's row and the
 * form. Prepara sets the query up once, Consulta runs it for each code, and Preenche moves about
 * in its result. TEXTO is put together again whenever the description or the comment changes, and
 * the memo is then filled from it. The row is never posted here.
 */
#include "calculator/EntradaNcm.h"

#include "calculator/Ampulheta.h"
#include "calculator/Controles.h"
#include "calculator/LinhasTrabalho.h"
#include "calculator/uDMCalculo.h"
#include "calculator/uaddComentario.h"
#include "platform/dataset/SqlDataset.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using LinhasTrabalho::escreve;
using LinhasTrabalho::texto;

namespace EntradaNcm {

CaixaNcm::CaixaNcm(QLineEdit *caixa) : QObject(caixa)
{
    ::Controles::mascara(caixa);
    // Connected after the mask is set, so a text change made by the mask does not count as a
    // change of the code.
    connect(caixa, &QLineEdit::textChanged, this, [this] { m_alterado = true; });
}

void Prepara(SqlDataset &qTec)
{
    qTec.setSql(QStringLiteral("SELECT * FROM tec WHERE posicao LIKE :posicao AND tipo <> 50 "
                               "ORDER BY posicao, tipo, ant"));
    qTec.addCalculatedField(QStringLiteral("_TipoEx"), &TdmCalculo::TipoEx);
}

void Consulta(SqlDataset &qTec, const QString &ncm)
{
    // Closed first, so that open runs the query afresh with the new code.
    qTec.close();
    qTec.setParam(QStringLiteral("posicao"), ncm);
    qTec.open();
}

void Preenche(SqlDataset &tec, qint64 c, const QString &ncm, Dataset &i, const Campos &f,
              const GradeTributos::Convergencia &convergencia)
{
    tec.locate(QStringLiteral("c"), c);
    escreve(i, "NCM", ncm);
    f.quantidade->setValor(1);
    escreve(i, "C", c);
    escreve(i, "TIPO", tec.field(QStringLiteral("tipo")).asInteger());
    escreve(i, "DESCRICAO", texto(tec, "Descricao"));
    // The row's existing comment is joined to the new description, so it survives a change of
    // code.
    escreve(i, "TEXTO", texto(tec, "Descricao") + texto(i, "COMENTARIO"));
    f.descricao->setPlainText(texto(i, "TEXTO"));
    escreve(i, "SECEX", texto(tec, "SECEX"));
    f.secex->setText(texto(tec, "SECEX"));

    // Kind 2 is tried only when no line of kind 3 exists. A successful locate moves the query off
    // the chosen line.
    if (tec.locate(QStringLiteral("tipo"), 3) || tec.locate(QStringLiteral("tipo"), 2)) {
        escreve(i, "UNIDADE", texto(tec, "UM"));
        f.unidade->setText(texto(tec, "UM"));
        const QString nve =
            texto(tec, "NVE").trimmed().isEmpty() ? QStringLiteral("NÃO") : QStringLiteral("SIM");
        escreve(i, "NVE", nve);
        f.nve->setText(nve);
    }
    // Back to the chosen line, since the taxes must come from it and not from the line that gave
    // the unit.
    tec.locate(QStringLiteral("c"), c);
    f.tributos->preencheDaTarifa(tec, convergencia, i);
}

std::optional<TfrmBusPosicao::Escolha> Pesquisa(TdmCalculo &dm, QWidget *janela, QLineEdit *ncm)
{
    {
        Ampulheta ampulheta;
        ncm->setFocus();
        ::Controles::texto(ncm, QString());
    }
    TfrmBusPosicao busca(dm, janela);
    busca.exec();
    // Without a choice the box stays empty; the earlier code is not put back.
    if (busca.Escolhida())
        ::Controles::texto(ncm, busca.Escolhida()->posicao);
    return busca.Escolhida();
}

void AplicaBusca(const Busca &busca, Dataset &i, QPlainTextEdit *descricao, GradeTributos &tributos)
{
    tributos.mostraIIeIPI(busca.ii, busca.ipi);
    escreve(i, "DESCRICAO", busca.descricao);
    escreve(i, "TEXTO", busca.descricao + texto(i, "COMENTARIO"));
    // Without the mark NVE is left empty, not "NÃO"; Preenche writes that when it finds a line of
    // kind 3 or 2.
    escreve(i, "NVE", busca.nve ? QStringLiteral("SIM") : QString());
    descricao->setPlainText(texto(i, "TEXTO"));
}

void Comenta(QWidget *janela, Dataset &i, QPlainTextEdit *descricao)
{
    // TEXTO is a TEXT column: the comment gets what the description leaves of it.
    constexpr int kBytesTexto = 65535;
    // Counted in UTF-8 bytes, not characters: "Ç" takes two. A description of 500 bytes leaves
    // 65035 for the comment.
    const int cabe = kBytesTexto - int(texto(i, "DESCRICAO").toUtf8().size());
    TfrmAddComentario comentario(texto(i, "COMENTARIO"), cabe, janela);
    if (comentario.exec() != QDialog::Accepted)
        return;
    escreve(i, "COMENTARIO", comentario.Comentario());
    escreve(i, "TEXTO", texto(i, "DESCRICAO") + comentario.Comentario());
    descricao->setPlainText(texto(i, "TEXTO"));
}

} // namespace EntradaNcm
