// ConfigDataBase.ini as the user hands it over: every typed reader of the programs over it, and
// the enciphered and hexadecimal texts it holds.
#include "FuzzSupport.h"
#include "common/ConfigSettings.h"
#include "common/Cripto.h"
#include "common/UpdateFiles.h"
#include "common/VelmTools.h"
#include "manager/HelperAtualizador.h"
#include "platform/signature/Signature.h"

// Runs each input through the settings code twice: first as a bare text given to the decipher,
// hexadecimal, minutes and port parsers, then as the ConfigDataBase.ini of an emptied folder. The
// folder override and the file must both be in place before the typed readers run, since these
// take no text of their own.
TEC_FUZZ_START

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const QString text = QString::fromUtf8(input);
    fuzz::tryRead([&] { return DeCript(text, kChaveConfig); });
    (void)Signature::FromHex(text, Signature::kPublicKeyBytes);
    (void)ConfigSettings::MinutosDeVerificacao(text, 3);
    (void)ConfigSettings::PortaDoTexto(text);

    // The folder is emptied for each input, so a file left by the previous one cannot change this
    // result.
    const QString folder = fuzz::freshFolder();
    SetTecFolderOverride(folder);
    SetMissingIniHandler([](const QString &, bool) {});
    fuzz::writeFile(folder + QStringLiteral("ConfigDataBase.ini"), input);
    namespace C = ConfigSettings;
    // Each reader has its own tryRead, so a TecError from one does not keep the others from
    // running.
    fuzz::tryRead(C::Load);
    fuzz::tryRead(C::PortaBanco);
    fuzz::tryRead(C::SenhaBanco);
    fuzz::tryRead(C::UsuarioBanco);
    fuzz::tryRead(C::CodigoCliente);
    fuzz::tryRead(C::PrimeiraVerificacao);
    fuzz::tryRead(C::ProximaVerificacao);
    fuzz::tryRead(C::ProxyPorta);
    fuzz::tryRead(C::ProxySenha);
    fuzz::tryRead(C::SenhaArquivo);
    fuzz::tryRead(C::ChavePublicaEditor);
    fuzz::tryRead(C::TipoEmail);
    fuzz::tryRead(C::Exibe);
    fuzz::tryRead([] { return C::VersaoTabela(QStringLiteral("tec")); });
    fuzz::tryRead([] { return C::VersaoPrograma(QStringLiteral("Velmora.exe")); });
    fuzz::tryRead(GetInstallationLogin);
    fuzz::tryRead(GetUpdateSiteRoot);
    fuzz::tryRead(ExchangeFolder);
    return 0;
}
