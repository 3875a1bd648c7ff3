/*
 * Writes the closing commands of the setup script. WriteGrants opens a log for this section, names
 * the user to grant, asks for password encryption and, for the DB family only, adds select grants.
 * Grantee supplies the user name, which depends on the product only for DB4.
 */
#include "setup/scripts/GrantSection.h"

#include <string>

#include "setup/state/PlatformProfile.h"

namespace schemagen {
namespace {

// The product code is tested before the product line, so on DB4 a last product of FK gives FKDMO
// even when the line is HR.
std::string_view Grantee(const GrantValues& values) {
    if (values.platformCode != "DB4") return "*";
    if (values.lastProductCode == "FK") return "FKDMO";
    if (values.productLine == "HR") return "ZT";
    if (values.productLine == "FS") return "VP1";
    return "*";
}

}  // namespace

void WriteGrants(std::ostream& out, const GrantValues& values, const ParameterValues& params) {
    const std::string_view code = values.platformCode;
    const bool hasConnectId = !params.connectId.empty();
    WriteLine(out, "set log " + std::string(values.logPrefix) + "grant.log;");
    if (!(code == "DB4" && hasConnectId)) WriteLine(out, "grant_user " + std::string(Grantee(values)) + ";");
    WriteLine(out, "encrypt_password *;");
    if (!IsDbFamily(code)) return;
    // A connect ID takes precedence; DB4 falls back to the access ID. Neither is quoted here.
    if (hasConnectId) {
        WriteLine(out, "grant select on ZTLOCK to " + params.connectId + ";");
        WriteLine(out, "grant select on ZTOPRDEFN to " + params.connectId + ";");
        WriteLine(out, "grant select on ZT.ZTDBOWNER to " + params.connectId + ";");
    } else if (code == "DB4") {
        WriteLine(out, "grant select on ZTLOCK to " + params.accessId + ";");
        WriteLine(out, "grant select on ZTOPRDEFN to " + params.accessId + ";");
    }
}

}  // namespace schemagen
