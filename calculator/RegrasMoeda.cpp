/*
 * Decides which rate, name and header change follow from a currency code. Rates come through the
 * `Busca` passed in or from the header, and results go back as values, so nothing is stored here.
 * `digitada` splits the work into dated and typed mode. In dated mode a foreign code that was
 * found goes through `primeiraMoeda`, which returns a changed copy of the header only while
 * `swift` is blank.
 */
#include "calculator/RegrasMoeda.h"

namespace RegrasMoeda {

bool digitada(const QString &dataCotacao)
{
    return dataCotacao.trimmed() == kCotacaoDigitada;
}

QString textoCotacao(const QDate &moeda)
{
    return moeda.isValid() ? moeda.toString(QStringLiteral("dd/MM/yyyy")) : kCotacaoDigitada;
}

bool estrangeira(const QString &codigo)
{
    const QString c = codigo.trimmed();
    return !c.isEmpty() && c != kReal && c != kDolar;
}

std::optional<Cabecalho> primeiraMoeda(const Cabecalho &cabecalho, const QString &codigo,
                                       double fator)
{
    if (!estrangeira(codigo) || !cabecalho.swift.trimmed().isEmpty())
        return std::nullopt;
    Cabecalho novo = cabecalho;
    novo.swift = codigo.trimmed();
    novo.cotacaoMe = fator;
    return novo;
}

Troca trocaCodigo(Linha linha, const QString &codigo, const QString &dataCotacao,
                  const Cabecalho &cabecalho, const Busca &naData, const NomeMoeda &lista)
{
    Troca t;
    const QString c = codigo.trimmed();
    if (!digitada(dataCotacao)) {
        // A code of fewer than three characters is not looked up: the result holds rate 0 and no
        // name, and nothing is to be stored.
        if (c.size() < 3)
            return t;
        const Saida achada = saiCodigo(c, cabecalho, naData);
        t.gravaCodigo = achada.achou;
        t.cotacao = achada.cotacao;
        t.nome = achada.nome;
        t.novaMe = achada.novaMe;
        return t;
    }
    // Typed mode takes its rates from the header, and `gravaCodigo` and `novaMe` stay unset. A
    // code that is neither real, dollar nor `swift` leaves rate 0 and an empty name, without
    // `moedaInvalida`.
    if (c == kReal) {
        t.cotacao = 1;
        t.nome = QStringLiteral("REAL");
    } else if (c == kDolar) {
        t.cotacao = cabecalho.cotacaoUsd;
        t.nome = linha == Linha::Fob ? QStringLiteral("DÓLAR DOS ESTADOS UNIDOS")
                                     : QStringLiteral("DOLAR DOS ESTADOS UNIDOS");
    } else if (!cabecalho.swift.trimmed().isEmpty() && c == cabecalho.swift.trimmed()) {
        t.cotacao = cabecalho.cotacaoMe;
        const std::optional<QString> nome = lista(c);
        if (nome)
            t.nome = nome->toUpper();
        else
            t.moedaInvalida = true;
    }
    return t;
}

QString mensagemMoedaInvalida(const QString &swift)
{
    return QStringLiteral("Moeda inválida!\rFavor utilizar apenas as moedas 220 e ") + swift +
           QStringLiteral(".");
}

Saida saiCodigo(const QString &codigo, const Cabecalho &cabecalho, const Busca &busca)
{
    Saida s;
    const Cotacao achada = busca(codigo.trimmed());
    if (!achada.achou)
        return s;
    s.achou = true;
    s.cotacao = achada.fator;
    s.nome = achada.nome;
    s.novaMe = primeiraMoeda(cabecalho, codigo, achada.fator);
    return s;
}

Atualizacao atualizaLinhas(const std::array<QString, 4> &codigos, const QString &dataCotacao,
                           const Cabecalho &cabecalho, const Busca &busca, FalhaDigitada falha)
{
    Atualizacao a;
    a.cabecalho = cabecalho;
    const bool comData = !digitada(dataCotacao);
    // `a.cabecalho` carries over from line to line, so the first foreign code found wins: with a
    // date, no `swift` and the codes "220", "978", "540", "978" all found, "978" becomes the other
    // currency and "540" only takes its rate and name.
    for (size_t i = 0; i < codigos.size(); ++i) {
        const QString codigo = codigos[i].trimmed();
        const Cotacao achada = busca(codigo);
        Refresco &r = a.linhas[i];
        if (achada.achou) {
            r = {true, achada.fator, achada.nome};
            if (comData) {
                if (auto nova = primeiraMoeda(a.cabecalho, codigo, achada.fator))
                    a.cabecalho = *nova;
            }
        } else if (!comData && falha == FalhaDigitada::Zera) {
            // In the other failed cases `muda` stays false, which marks the line as unchanged.
            r = {true, 0, achada.nome};
        }
    }
    return a;
}

bool percentualFobFreteInvalido(const QString &moedaFob, const QString &moedaFrete)
{
    return moedaFob.trimmed() != moedaFrete.trimmed();
}

} // namespace RegrasMoeda
