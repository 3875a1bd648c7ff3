/*
 * Maps each response parameter to its text box among the given controls and a fixed caption for
 * messages; the box pointer is borrowed and must not outlive the control.
 */
#include "setup/response/ParameterField.h"

namespace schemagen {

ParameterField ParameterFieldOf(const MainWindowControls& c, ResponseParameter parameter) {
    switch (parameter) {
        case ResponseParameter::DatabaseName:
            return {&c.txtDBname, "Database Name"};
        case ResponseParameter::AccessId:
            return {&c.txtAccessID, "Access ID"};
        case ResponseParameter::AccessPassword:
            return {&c.txtAccessPW, "Access Password"};
        case ResponseParameter::ConnectId:
            return {&c.txtConnectID, "Connect ID"};
        case ResponseParameter::TableOwner:
            return {&c.txtRecowner, "Table Owner"};
        case ResponseParameter::TablespaceStorageGroup:
            return {&c.txtTableSto, "Tablespace Storage Group"};
        case ResponseParameter::IndexStorageGroup:
            return {&c.txtIndexSto, "Index Storage Group"};
    }
    // Reached only by a value outside the enumerators above, such as one cast from a bad index.
    return {&c.txtDBname, "Database Name"};
}

}  // namespace schemagen
