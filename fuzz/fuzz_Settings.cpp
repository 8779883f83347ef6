// ConfigDataBase.ini as the user hands it over: every typed reader of the programs over it, and
// the enciphered and hexadecimal texts it holds.
#include "FuzzSupport.h"
#include "common/ConfigSettings.h"
#include "common/Cripto.h"
#include "common/UpdateFiles.h"
#include "common/VelmTools.h"
#include "manager/HelperAtualizador.h"
#include "platform/Error.h"
#include "platform/signature/Signature.h"

TEC_FUZZ_START

namespace {

template <typename Read> void tryRead(Read read)
{
    try {
        (void)read();
    } catch (const TecError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const QString text = QString::fromUtf8(input);
    tryRead([&] { return DeCript(text, kChaveConfig); });
    (void)Signature::FromHex(text, Signature::kPublicKeyBytes);
    (void)ConfigSettings::MinutosDeVerificacao(text, 3);
    (void)ConfigSettings::PortaDoTexto(text);

    const QString folder = fuzz::freshFolder();
    SetTecFolderOverride(folder);
    SetMissingIniHandler([](const QString &, bool) {});
    fuzz::writeFile(folder + QStringLiteral("ConfigDataBase.ini"), input);
    namespace C = ConfigSettings;
    tryRead(C::Load);
    tryRead(C::PortaBanco);
    tryRead(C::SenhaBanco);
    tryRead(C::UsuarioBanco);
    tryRead(C::CodigoCliente);
    tryRead(C::PrimeiraVerificacao);
    tryRead(C::ProximaVerificacao);
    tryRead(C::ProxyPorta);
    tryRead(C::ProxySenha);
    tryRead(C::SenhaArquivo);
    tryRead(C::ChavePublicaEditor);
    tryRead(C::TipoEmail);
    tryRead(C::Exibe);
    tryRead([] { return C::VersaoTabela(QStringLiteral("tec")); });
    tryRead([] { return C::VersaoPrograma(QStringLiteral("Velmora.exe")); });
    tryRead(GetInstallationLogin);
    tryRead(GetUpdateSiteRoot);
    tryRead(ExchangeFolder);
    return 0;
}
