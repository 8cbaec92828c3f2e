// The failures with which change operations and the client report an item: each
// one's snake_case code and its message, Russian in the source and translated in the
// context of the code that reports it. Plain data, usable on any thread.
#pragma once

#include <QString>

namespace Model {

enum class ResultError : int {
    BlueprintNotFound, // not_found: "%1" the blueprint's name
    GatewayNotFound, // device_not_found: "%1" the uid
    DeviceNotFound, // device_not_found: "%1" the uid
    ZoneNotFound, // zone_not_found: "%1" the zone's name, "%2" its uid
    DeviceZoneNotFound, // zone_not_found, adding or changing devices: "%1" the zone uid
    ButtonNotFound, // button_not_found: "%1" the uid
    IndicatorNotFound, // label_not_found: "%1" the label, "%2" the uid
    ScheduleDayNotFound, // day_not_found: "%1" the uid
    ImageItemNotFound, // image_item_not_found
    View3DItemNotFound, // view_3d_item_not_found
    View3DCameraPointNotFound, // view_3d_camera_point_not_found
    PowerOnStatisticsNotFound, // power_on_statistics_info_not_found: "%1" the device uid
    ShopPartNotFound, // shop_part_not_found, changing: "%1" the uid
    ShopPartToRemoveNotFound, // shop_part_not_found, removing: "%1" the uid
    ZonePartMissing, // shop_part_not_found, adding a zone
    ButtonPartMissing, // shop_part_not_found, adding a button
    IndicatorPartMissing, // shop_part_not_found, adding an indicator
    ImageItemPartMissing, // shop_part_not_found, adding an image item
    CameraPointPartMissing, // shop_part_not_found, adding a camera point: "%1" the part uid
    ZoneChangePartMissing, // shop_part_not_found, changing a zone: "%1" the part uid
    ButtonChangePartMissing, // shop_part_not_found, changing a button: "%1" the part uid
    IndicatorChangePartMissing, // shop_part_not_found, changing an indicator: "%1" the part uid
    ImageItemChangePartMissing, // shop_part_not_found, changing an image item: "%1" the part uid
    CameraPointChangePartMissing, // shop_part_not_found, changing a camera point: "%1" the part uid
    View3DItemChangePartMissing, // shop_part_not_found, changing a 3D item: "%1" the part uid
    // A record names another that does not exist: "%1" the attribute, "%2" the uid or name.
    ReferencedZoneMissing, // zone_not_found
    ReferencedButtonMissing, // button_not_found
    ReferencedIndicatorMissing, // label_not_found
    ReferencedCameraPointMissing, // view_3d_camera_point_not_found
    ReferencedView3DItemMissing, // view_3d_item_not_found
    ReferencedModelMissing, // view_3d_model_not_found: "%2" the digest in hexadecimal
    ReferencedMaterialMissing, // view_3d_material_not_found: "%2" the material's name
    ReferencedTextureMissing, // view_3d_texture_not_found: "%2" the texture's name
    ReferencedDeviceMissing, // device_not_found
    ReferencedBlueprintMissing, // blueprint_not_found
    ReferencedZoneImageMissing, // zone_image_not_found: "%2" the digest as sent
    ReferencedPartMissing, // shop_part_not_found
    // device_property_not_found: "%2" the name of a property the named device does not have.
    ReferencedDevicePropertyMissing,
    ImageItemCreationFailed, // image_item_creation_failed
    View3DCameraPointCreationFailed, // view_3d_camera_point_creation_failed
    ModbusMappingConflict, // modbus_mapping_error
    BacnetMappingConflict, // bacnet_mapping_error
    GatewayFunctionCallFailed, // device_function_call_failure
    DeviceFunctionCallFailed, // device_function_call_failure
    DeviceParameterOutOfRange, // device_parameter_error: "%1" the parameter, "%2" the allowed range
    UserAddFailed, // user_add_failure
    UserChangeFailed, // user_change_failure
    UserDeleteFailed, // user_delete_failure
    ZoneImageEmptyRequest, // zone_image_error
    ZoneImageStoreFailed, // zone_image_error
    View3DBundleArchiveFailed, // view_3d_bundle_archive_error
    ZoneImageLoadFailed, // zone_image_load_failed, raised by the client
    ImageLoadFailed, // image_load_failed, raised by the client
    MeshLoadFailed, // mesh_load_failed, raised by the client
    TextureLoadFailed, // texture_load_failed, raised by the client
};

struct ResultErrorText
{
    const char *code;
    const char *context; // translation context of the message
    const char *message; // Russian source text, "%1", "%2" still open
    // False for messages that travel in Russian whatever the reader's language.
    bool translated;
};

ResultErrorText resultErrorText(ResultError error);
QString resultErrorCode(ResultError error);
// The message in the installed translation (or the source text when the message is
// not translated), with its placeholders still open.
QString resultErrorMessage(ResultError error);
// The message with "%1", "%2", ... replaced in one pass, so that an argument that
// itself holds "%2" is kept as it is.
QString resultErrorMessage(ResultError error, const QStringList &arguments);

} // namespace Model
