/*
 * Writes the script lines that only some platforms need; for other platform codes the stream stays
 * untouched. WriteCollectionLine serves DB4 alone, while WritePassSettings chooses between the INF
 * block and the DB2/MVS block. Both take their values from the one parameter set that serves every
 * entry section.
 */
#include "setup/scripts/PlatformDdl.h"

#include <string>

#include "setup/state/PlatformProfile.h"

namespace schemagen {

void WriteCollectionLine(std::ostream& out, std::string_view platformCode, bool firstElement,
                         bool chainChecked, const ParameterValues& params) {
    if (platformCode != "DB4") return;
    if (firstElement || !chainChecked) WriteLine(out, "CREATE COLLECTION " + params.accessId + ";");
}

void WritePassSettings(std::ostream& out, std::string_view platformCode, const ParameterValues& params) {
    if (platformCode == "INF") {
        // These names are fixed; nothing from params enters the Informix block.
        WriteLine(out, "set space * as ZTTABLE1;");
        WriteLine(out, "set ddl index * input INDEXSPC as ZTINDEX1;");
        WriteLine(out, "set ddl unique index * input INDEXSPC as ZTINDEX1;");
        return;
    }
    if (!IsDb2MvsFamily(platformCode)) return;

    const std::string& owner = params.tableOwner;
    // The comparison is exact, so IDs that differ only in case also get this line. The owner
    // stands inside an SQL literal here, which is why it passes through SqlQuoted.
    if (params.accessId != owner) {
        WriteLine(out, "set execute_sql set current sqlid = '" + SqlQuoted(owner) + "';");
    }
    // The inner runs of blanks align the "as" column.
    WriteLine(out, "set ddl table space  * input stogroup as " + params.tableStorageGroup + ";");
    WriteLine(out, "set ddl index        * input stogroup as " + params.indexStorageGroup + ";");
    WriteLine(out, "set ddl unique index * input stogroup as " + params.indexStorageGroup + ";");
    WriteLine(out, "set ddl record       * input dbname   as " + params.dbName + ";");
    // A period follows the owner before the semicolon: owner SYSADM gives "as SYSADM.;".
    WriteLine(out, "set ddl record       * input owner    as " + owner + ".;");
    WriteLine(out, "set ddl index        * input owner    as " + owner + ".;");
    WriteLine(out, "set ddl unique index * input owner    as " + owner + ".;");
    WriteLine(out, "set ddl index        * input owner2   as " + owner + ".;");
    WriteLine(out, "set ddl unique index * input owner2   as " + owner + ".;");
}

}  // namespace schemagen
