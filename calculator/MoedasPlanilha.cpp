/*
 * Keeps the four currency lines of a worksheet form (FOB, freight, insurance, customs handling)
 * and the insurance mode in step with the working header row. A signal of a control runs its
 * handler through `m_protege`; the handler gathers codes, date and header, lets `RegrasMoeda` or
 * `RegrasCabecalho` decide, then writes the answer to the controls and the header and calls the
 * window's hooks. Handlers can set off one another, because changing a code or a radio button in
 * code also raises signals. `m_mensagemMoeda` is set while a currency message is up and keeps them
 * from stacking messages.
 */
#include "calculator/MoedasPlanilha.h"

#include "calculator/Ampulheta.h"
#include "calculator/Controles.h"
#include "calculator/Dravik.h"
#include "calculator/LinhasTrabalho.h"
#include "calculator/uDMCalculo.h"
#include "calculator/uDataCotacao.h"
#include "calculator/uLocMoeda.h"
#include "platform/Dialogs.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"

#include <QAction>
#include <QDate>
#include <QIcon>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStyle>

using LinhasTrabalho::escreve;

namespace {

const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

} // namespace

MoedasPlanilha::MoedasPlanilha(TdmCalculo &dm, const std::array<Linha, 4> &linhas,
                               QLineEdit *edtCotacao, Seguro seguro, RegrasCabecalho::Forma forma,
                               Ganchos ganchos, Protege protege, QWidget *janela)
    : QObject(janela), m_dm(dm), m_linhas(linhas), m_edtCotacao(edtCotacao), m_seguro(seguro),
      m_forma(forma), m_ganchos(std::move(ganchos)), m_protege(std::move(protege)), m_janela(janela)
{
    // At most three digits; the empty text is allowed too, as the field is cleared in several
    // places.
    const auto codigo =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), this);
    // Taken once: the style reads its image files again for each icon it is asked for.
    const QIcon lupa = janela->style()->standardIcon(QStyle::SP_FileDialogContentsView);
    for (const Linha &l : m_linhas) {
        // Points into the member array, not the constructor's parameter, so the lambdas may keep
        // it as long as this object lives. `moedaExit` also tells the lines apart by address.
        const Linha *linha = &l;
        l.moeda->setValidator(codigo);
        QAction *busca = l.moeda->addAction(lupa, QLineEdit::TrailingPosition);
        busca->setObjectName(l.moeda->objectName() + QStringLiteral("Button"));
        connect(busca, &QAction::triggered, this,
                [this, linha] { m_protege([&] { moedaButtonClick(*linha); }); });
        connect(l.moeda, &QLineEdit::textChanged, this,
                [this, linha] { m_protege([&] { moedaChange(*linha); }); });
        Controles::aoSair(l.moeda, [this, linha] { m_protege([&] { moedaExit(*linha); }); });
        connect(l.cotacao, &CampoValor::alterado, this,
                [this, linha] { m_protege([&] { cotacaoChange(*linha); }); });
    }
    for (QRadioButton *r : {m_seguro.valor, m_seguro.percentualFob, m_seguro.percentualFobFrete})
        connect(r, &QRadioButton::toggled, this, [this](bool marcado) {
            // One choice toggles two buttons, the one released and the one pressed; without this
            // test the handler would run twice. `toggled` also fires when code checks a button,
            // which `moedaExit` and the refusal in `RadioButton2Click` rely on.
            if (marcado)
                m_protege([&] { RadioButton2Click(); });
        });
    Controles::umaParada({m_seguro.valor, m_seguro.percentualFob, m_seguro.percentualFobFrete});
    // The quotation date: "99/99/9999" is typed rates, MOEDA NULL.
    connect(m_edtCotacao, &QLineEdit::textChanged, this, [this] {
        m_protege([&] {
            const QString data = dataCotacao();
            const QDate dia =
                RegrasMoeda::digitada(data) ? QDate() : QDate::fromString(data, kFormatoData);
            // A date still being typed does not parse, so MOEDA is NULL until the text is a whole
            // valid date.
            escreve(m_dm.tbPlanilhaAtu(), "MOEDA", dia.isValid() ? QVariant(dia) : QVariant());
        });
    });
}

QString MoedasPlanilha::dataCotacao() const
{
    // displayText() is the text as shown, including the blanks of an input mask that text() would
    // drop.
    return m_edtCotacao->displayText().trimmed();
}

RegrasMoeda::Cabecalho MoedasPlanilha::cabecalho() const
{
    const SqlDataset &c = m_dm.tbPlanilhaAtu();
    // Without a header row the rules get an empty currency and zero rates.
    if (!c.isActive() || c.isEmpty())
        return {};
    return {c.field(QStringLiteral("SWIFT")).asString(),
            c.field(QStringLiteral("COTACAOUSD")).asFloat(),
            c.field(QStringLiteral("COTACAOME")).asFloat()};
}

void MoedasPlanilha::aplicaMe(const std::optional<RegrasMoeda::Cabecalho> &nova)
{
    if (!nova)
        return;
    // The currency and its rate change together, so SWIFT never stands beside another currency's
    // COTACAOME; no value means the header stays as it is.
    escreve(m_dm.tbPlanilhaAtu(), "SWIFT", nova->swift);
    escreve(m_dm.tbPlanilhaAtu(), "COTACAOME", nova->cotacaoMe);
}

RegrasMoeda::Cotacao MoedasPlanilha::busca(const QString &codigo, const QString &data)
{
    // The search leaves its result in the data module, so rate and name are read at once, before
    // another search.
    if (m_dm.BuscaCotacao(codigo, data))
        return {true, m_dm.Cotacao(), m_dm.DescMoeda()};
    // A typed-rate worksheet names a currency it has no rate for.
    QString nome;
    // Shorter codes are still being typed: "22" asks nothing, "220" does. The result remains "not
    // found" with rate 0, and at most carries the name to show.
    if (RegrasMoeda::digitada(data) && codigo.trimmed().size() >= 3) {
        Connection &c = m_dm.dbt_Calc();
        QSqlQuery q =
            c.prepare(QStringLiteral("SELECT descricao FROM codpais WHERE codigo = ? LIMIT 1"));
        q.addBindValue(codigo.trimmed());
        c.exec(q);
        if (q.next())
            nome = q.value(0).toString().toUpper();
    }
    return {false, 0, nome};
}

void MoedasPlanilha::moedaChange(const Linha &linha)
{
    const QString data = dataCotacao();
    // The rule gets the database lookups as callbacks and runs them when it needs them. The second
    // one joins `codfator`, so a currency that has a country row but no factor yields no name.
    const RegrasMoeda::Troca t = RegrasMoeda::trocaCodigo(
        linha.qual, linha.moeda->text(), data, cabecalho(),
        [&](const QString &codigo) { return busca(codigo, data); },
        [this](const QString &codigo) -> std::optional<QString> {
            Connection &c = m_dm.dbt_Calc();
            QSqlQuery q = c.prepare(QStringLiteral(
                "SELECT p.descricao FROM codfator f JOIN codpais p ON f.codpais = p.cod WHERE "
                "p.codigo = ? LIMIT 1"));
            q.addBindValue(codigo);
            c.exec(q);
            if (!q.next())
                return std::nullopt;
            return q.value(0).toString();
        });
    linha.nome->setText(t.nome);
    if (m_ganchos.nomeMostrado)
        m_ganchos.nomeMostrado(linha, t.nome);
    linha.cotacao->setValor(t.cotacao);
    if (t.gravaCodigo) {
        const QString codigo = linha.moeda->text().trimmed();
        escreve(m_dm.tbPlanilhaAtu(), linha.colunaMoeda, codigo);
        if (m_ganchos.codigoGravado)
            m_ganchos.codigoGravado(linha, codigo);
    }
    // Comes before the message below, whose text names the currency the header holds by then.
    aplicaMe(t.novaMe);
    // The message box takes the focus from the field, which can run `moedaExit` while it is open;
    // the flag makes that return at once. The guard clears it on every way out, an exception
    // included.
    if (t.moedaInvalida && !m_mensagemMoeda) {
        m_mensagemMoeda = true;
        const auto fim = qScopeGuard([this] { m_mensagemMoeda = false; });
        Dialogs::information(m_janela, kTituloAplicacao,
                             RegrasMoeda::mensagemMoedaInvalida(cabecalho().swift));
        linha.moeda->setFocus();
    }
}

void MoedasPlanilha::moedaExit(const Linha &linha)
{
    if (m_mensagemMoeda)
        return;
    // A blank code becomes the dollar before the search, so leaving a field empty is not reported
    // as an unknown currency.
    if (linha.moeda->text().trimmed().isEmpty())
        Controles::texto(linha.moeda, RegrasMoeda::kDolar);
    const QString data = dataCotacao();
    const RegrasMoeda::Saida s =
        RegrasMoeda::saiCodigo(linha.moeda->text(), cabecalho(),
                               [&](const QString &codigo) { return busca(codigo, data); });
    if (s.achou) {
        linha.cotacao->setValor(s.cotacao);
        linha.nome->setText(s.nome);
        if (m_ganchos.nomeMostrado)
            m_ganchos.nomeMostrado(linha, s.nome);
        aplicaMe(s.novaMe);
    } else {
        // Stays set to the end of this branch, so emptying the code below cannot bring up a second
        // message from `moedaChange`.
        m_mensagemMoeda = true;
        const auto fim = qScopeGuard([this] { m_mensagemMoeda = false; });
        Dialogs::information(m_janela, kTituloAplicacao, RegrasMoeda::kMoedaNaoEncontrada);
        linha.cotacao->setValor(0);
        linha.nome->clear();
        Controles::texto(linha.moeda, QString());
        linha.moeda->setFocus();
    }
    // "% FOB + FRETE" needs FOB and freight in one currency.
    const Linha &fob = this->linha(RegrasMoeda::Linha::Fob);
    const Linha &frete = this->linha(RegrasMoeda::Linha::Frete);
    const Linha &seguro = this->linha(RegrasMoeda::Linha::Seguro);
    // Matters on the FOB and freight lines alone, since those two codes are compared. After a
    // failed search the check runs only if the window asks for it with `seguroAposFalha`.
    if ((s.achou || m_ganchos.seguroAposFalha) && (&linha == &fob || &linha == &frete) &&
        m_seguro.percentualFobFrete->isChecked() &&
        RegrasMoeda::percentualFobFreteInvalido(fob.moeda->text(), frete.moeda->text())) {
        seguro.valor->setValor(0);
        Controles::texto(seguro.moeda, QString());
        // Runs `RadioButton2Click` for "VALOR", which stores the mode and makes the insurance
        // currency editable again.
        m_seguro.valor->setChecked(true);
        frete.valor->setFocus();
    }
    // Last, so the hook sees the insurance as the check above left it; it runs after a failed
    // search as well.
    if (m_ganchos.depoisDeSair)
        m_ganchos.depoisDeSair(linha, s.achou);
}

void MoedasPlanilha::moedaButtonClick(const Linha &linha)
{
    // Emptied first, so choosing the code the field already held is still a change of text.
    // Cancelling the picker leaves it blank, and `moedaExit` then puts the dollar in when the user
    // moves on.
    Controles::texto(linha.moeda, QString());
    dravik::TfrmLocMoeda picker(m_dm, m_janela);
    if (picker.exec() == QDialog::Accepted && picker.Codigo())
        Controles::texto(linha.moeda, *picker.Codigo());
    linha.moeda->setFocus();
}

void MoedasPlanilha::cotacaoChange(const Linha &linha)
{
    // Stored before the hook, which can then read the new rate from the header.
    escreve(m_dm.tbPlanilhaAtu(), linha.colunaCotacao, linha.cotacao->valor());
    if (m_ganchos.cotacaoGravada)
        m_ganchos.cotacaoGravada(linha);
}

calculo::ModoSeguro MoedasPlanilha::modoSeguro() const
{
    using calculo::ModoSeguro;
    // With neither of the first two buttons checked the answer is the percentage of FOB, even if
    // no button is checked at all.
    return m_seguro.valor->isChecked()                ? ModoSeguro::Valor
           : m_seguro.percentualFobFrete->isChecked() ? ModoSeguro::PercentualFobFrete
                                                      : ModoSeguro::PercentualFob;
}

void MoedasPlanilha::RadioButton2Click()
{
    const Linha &fob = linha(RegrasMoeda::Linha::Fob);
    const Linha &seguro = linha(RegrasMoeda::Linha::Seguro);
    const auto s = RegrasCabecalho::escolheSeguro(
        modoSeguro(), fob.moeda->text(), linha(RegrasMoeda::Linha::Frete).moeda->text(), m_forma);
    // Nothing of the refused mode is stored. Checking "VALOR" runs this handler again from inside,
    // and that inner call does all the work; going on here would apply the refused choice over it.
    if (s.recusado) {
        Dialogs::information(m_janela, kTituloAplicacao, RegrasMoeda::kMoedasDiferentes);
        m_seguro.valor->setChecked(true); // which runs this handler for "VALOR"
        return;
    }
    seguro.valor->setDecimais(s.decimais);
    escreve(m_dm.tbPlanilhaAtu(), "SEGUROVAL", RegrasCabecalho::seguroVal(s.modo));
    if (s.modo == calculo::ModoSeguro::Valor) {
        // The rule decides whether switching to a plain value drops the currency and rate the
        // insurance line had taken from FOB.
        if (s.limpaMoeda) {
            Controles::texto(seguro.moeda, QString());
            seguro.cotacao->setValor(0);
        }
        seguro.moeda->setReadOnly(false);
        seguro.moeda->setFocusPolicy(Qt::StrongFocus);
        seguro.cotacao->setVisible(true);
        return;
    }
    // A percentage has no currency of its own, so the insurance line follows FOB. The rate is set
    // after the code, so FOB's rate stands whatever the change of code put there.
    Controles::texto(seguro.moeda, fob.moeda->text());
    seguro.cotacao->setValor(fob.cotacao->valor());
    seguro.moeda->setReadOnly(true);
    // Takes the read-only field out of the Tab order while a click can still reach it.
    seguro.moeda->setFocusPolicy(Qt::ClickFocus);
}

void MoedasPlanilha::moedasEmBranco()
{
    // Text of blanks alone counts as empty; codes already filled in are left alone.
    for (const Linha &l : m_linhas)
        if (l.moeda->text().trimmed().isEmpty())
            Controles::texto(l.moeda, RegrasMoeda::kDolar);
}

calculo::MoedaMe MoedasPlanilha::moedaMe() const
{
    auto linhaMoeda = [](const Linha &l) {
        return calculo::LinhaMoeda{l.valor->valor(), l.moeda->text().trimmed(), l.cotacao->valor()};
    };
    // The lines go in by position: FOB, freight, insurance, customs handling. The mode goes along
    // because under a percentage the insurance value is a rate and not an amount.
    return calculo::escolheMoedaMe(linhaMoeda(linha(RegrasMoeda::Linha::Fob)),
                                   linhaMoeda(linha(RegrasMoeda::Linha::Frete)),
                                   linhaMoeda(linha(RegrasMoeda::Linha::Seguro)),
                                   linhaMoeda(linha(RegrasMoeda::Linha::Capatazia)), modoSeguro());
}

// Returns false when the user declines or the date has no quotations, else true. Cancelling the
// date dialog does not end it: the lines are then looked up again with the date already shown.
bool MoedasPlanilha::TrocaDataCotacao(RegrasMoeda::FalhaDigitada falha)
{
    if (Dialogs::question(m_janela, kTituloAplicacao,
                          QStringLiteral("ATENÇÃO\rEsta operação deverá afetar todos os calculos "
                                         "desta planilha.\rDeseja continuar?")) != QMessageBox::Yes)
        return false;
    // Kept so that a date without quotations can be undone.
    const QString anterior = m_edtCotacao->text();
    {
        const RegrasMoeda::Cabecalho atual = cabecalho();
        TfrmData dialogo(m_dm, m_janela);
        dialogo.Prepara(dataCotacao(), atual.cotacaoUsd, atual.swift, atual.cotacaoMe);
        if (dialogo.exec() == QDialog::Accepted)
            Controles::texto(m_edtCotacao, dialogo.DataCotacao());
    }
    const QString data = dataCotacao();
    const bool digitada = RegrasMoeda::digitada(data);
    Ampulheta ampulheta;
    if (!digitada) {
        // The dollar serves as the test of the date: without its rate the date is refused before
        // any line changes. When found, its rate goes into COTACAOUSD before `cabecalho()` is read
        // again for the lines below.
        if (!m_dm.BuscaCotacao(RegrasMoeda::kDolar, data)) {
            Dialogs::information(
                m_janela, kTituloAplicacao,
                QStringLiteral("Não foram encontradas moedas com a data escolhida."));
            Controles::texto(m_edtCotacao, anterior);
            return false;
        }
        escreve(m_dm.tbPlanilhaAtu(), "COTACAOUSD", m_dm.Cotacao());
    }
    std::array<QString, 4> codigos;
    for (size_t i = 0; i < m_linhas.size(); ++i)
        codigos[i] = m_linhas[i].moeda->text();
    // Index i means the same line in `codigos`, in the result and in `m_linhas`.
    const RegrasMoeda::Atualizacao a = RegrasMoeda::atualizaLinhas(
        codigos, data, cabecalho(), [&](const QString &codigo) { return busca(codigo, data); },
        falha);
    for (size_t i = 0; i < m_linhas.size(); ++i) {
        // Lines the rule marks as unchanged keep both the rate and the name they show.
        if (!a.linhas[i].muda)
            continue;
        m_linhas[i].cotacao->setValor(a.linhas[i].cotacao);
        m_linhas[i].nome->setText(a.linhas[i].nome);
    }
    // With typed rates the header's SWIFT and COTACAOME are left as they stand, not replaced by a
    // lookup's result.
    if (!digitada)
        aplicaMe(a.cabecalho);
    return true;
}
