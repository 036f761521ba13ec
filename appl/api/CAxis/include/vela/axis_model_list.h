/*
 * The device models of the axis library, one row each, and the bits their error
 * words report. This list is the one home of what a program may know of a model
 * without asking the library: vela_model_name() and the other model functions of
 * vela/axis_results.h are made from it, the library's own tables of fault and
 * alarm states and the type tags it identifies slaves by are taken from it, and
 * tools read it instead of keeping copies.
 *
 * It is an X-macro list of three kinds of row; include it with all three defined
 * to what a row should become (an empty definition skips a kind), and #undef them
 * after. There is no include guard because each including place wants the rows again.
 *
 * VELA_MODEL(code, name, errors, axis, homes_servo_off, any_unit, active_low_enable,
 *            scale_mm, scale_deg, tag_variable, tag):
 *   a model's code (#VelaModel), its name as network files and tools write it, how
 *   it reports errors (#VelaErrorKind), whether it is an axis (1) or an I/O module
 *   without servo or motion (0); whether homing may start with the servo off
 *   because the drive switches it on as its first step (1); whether the drive
 *   takes either unit whatever its motor (1) or only the units its motor type
 *   ("X_rotaryType") allows (0); whether the servo is on with the enable input's
 *   inversion bit cleared (1); the drive variable that holds the scale of a
 *   millimetre and of a degree; and the variable the model's type tag is read
 *   from (two 32-bit words) with the first bytes the tag must carry.
 * VELA_FAULT_BIT(bit, state, text): bit `bit` of VELA_GetErrorData() on the models
 *   with a fault table: the drive state it stands for and what the fault means.
 *   Bits 15 and 20 carry no fault.
 * VELA_ALARM_BIT(position, state): the M3 alarm state at `position`, reported as bit
 *   position % 32 of word position / 32 of VELA_GetErrorDataArray(). The drive keeps
 *   each alarm's text in its alarm log (VELA_GetErrorMessage()).
 */
/* clang-format off */
VELA_MODEL(VELA_MODEL_K5, "K5", VELA_ERRORS_FAULT_TABLE, 1, 0, 0, 0, "X_cntperunit", "X_cntperunit", "page6[16262]", "selva")
VELA_MODEL(VELA_MODEL_K6, "K6", VELA_ERRORS_FAULT_TABLE, 1, 0, 0, 0, "X_cntperunit", "X_cntperunit", "page6[16262]", "k6")
VELA_MODEL(VELA_MODEL_K5R, "K5R", VELA_ERRORS_FAULT_TABLE, 1, 0, 0, 1, "X_cntperunit", "X_cntperunit", "page6[16262]", "K5R")
VELA_MODEL(VELA_MODEL_RUNE, "RUNE", VELA_ERRORS_NONE, 0, 0, 0, 0, "X_cntperunit", "X_cntperunit", "page6[16262]", "RUNE")
VELA_MODEL(VELA_MODEL_M3, "M3", VELA_ERRORS_ALARM_TABLE, 1, 1, 1, 0, "X_display_permm", "X_display_perrev", "page7[8]", "V8QXT")
VELA_FAULT_BIT(0, "X_DRV_OC_FLT", "Drive over-current")
VELA_FAULT_BIT(1, "X_DRV_OV_FLT", "Drive over-voltage")
VELA_FAULT_BIT(2, "X_pe", "Position error too large")
VELA_FAULT_BIT(3, "X_Ae_err", "Encoder signal error")
VELA_FAULT_BIT(4, "X_tmpovr", "Over-temperature")
VELA_FAULT_BIT(5, "X_mot_discon", "Motor disconnected")
VELA_FAULT_BIT(6, "X_Temp_Drv", "Drive temperature too high")
VELA_FAULT_BIT(7, "X_Temp_Mot", "Motor temperature too high")
VELA_FAULT_BIT(8, "under_hv", "DC bus under-voltage")
VELA_FAULT_BIT(9, "X_5V_ENC_FAIL", "Encoder 5 V supply failure")
VELA_FAULT_BIT(10, "X_ph_err", "Motor phase error")
VELA_FAULT_BIT(11, "X_Serial_ENC_Err", "Serial encoder error")
VELA_FAULT_BIT(12, "X_Hall_Sensor_Err", "Hall sensor error")
VELA_FAULT_BIT(13, "X_Hall_PH_Err", "Hall phase error")
VELA_FAULT_BIT(14, "X_Cur_Err", "Current measurement error")
VELA_FAULT_BIT(16, "X_Hyb_Dev_Err", "Dual-loop deviation too large")
VELA_FAULT_BIT(17, "X_sto_on", "Safe torque off active")
VELA_FAULT_BIT(18, "X_FLT_inconsist", "Inconsistent fault state")
VELA_FAULT_BIT(19, "X_ATOPH", "Automatic phasing failed")
VELA_FAULT_BIT(21, "X_DC_Bus_Abnormal", "DC bus abnormal")
VELA_FAULT_BIT(22, "X_Ecat_Err", "Lumabus communication error")
VELA_FAULT_BIT(23, "X_HM_Err", "Homing failed")
VELA_FAULT_BIT(24, "X_Fan_Fault", "Fan fault")
VELA_FAULT_BIT(25, "X_OL", "Overload")
VELA_ALARM_BIT(0, "AL020")
VELA_ALARM_BIT(1, "AL021")
VELA_ALARM_BIT(2, "AL022")
VELA_ALARM_BIT(3, "AL024")
VELA_ALARM_BIT(4, "AL025")
VELA_ALARM_BIT(5, "AL030")
VELA_ALARM_BIT(6, "AL040")
VELA_ALARM_BIT(7, "AL041")
VELA_ALARM_BIT(8, "AL042")
VELA_ALARM_BIT(9, "AL044")
VELA_ALARM_BIT(10, "AL050")
VELA_ALARM_BIT(11, "AL070")
VELA_ALARM_BIT(12, "AL080")
VELA_ALARM_BIT(13, "AL0b0")
VELA_ALARM_BIT(14, "AL100")
VELA_ALARM_BIT(15, "AL320")
VELA_ALARM_BIT(16, "AL400")
VELA_ALARM_BIT(17, "AL410")
VELA_ALARM_BIT(18, "AL510")
VELA_ALARM_BIT(19, "AL511")
VELA_ALARM_BIT(20, "AL520")
VELA_ALARM_BIT(21, "AL521")
VELA_ALARM_BIT(22, "AL550")
VELA_ALARM_BIT(23, "AL710")
VELA_ALARM_BIT(24, "AL720")
VELA_ALARM_BIT(25, "AL730")
VELA_ALARM_BIT(26, "AL731")
VELA_ALARM_BIT(27, "AL740")
VELA_ALARM_BIT(28, "AL7A1")
VELA_ALARM_BIT(29, "AL7A2")
VELA_ALARM_BIT(30, "AL7A3")
VELA_ALARM_BIT(31, "AL7Ab")
VELA_ALARM_BIT(32, "AL800")
VELA_ALARM_BIT(33, "AL810")
VELA_ALARM_BIT(34, "AL820")
VELA_ALARM_BIT(35, "AL830")
VELA_ALARM_BIT(36, "AL840")
VELA_ALARM_BIT(37, "AL850")
VELA_ALARM_BIT(38, "AL860")
VELA_ALARM_BIT(39, "AL870")
VELA_ALARM_BIT(40, "AL880")
VELA_ALARM_BIT(41, "AL890")
VELA_ALARM_BIT(42, "AL8A0")
VELA_ALARM_BIT(43, "AL8b0")
VELA_ALARM_BIT(44, "AL8C0")
VELA_ALARM_BIT(45, "AL8d0")
VELA_ALARM_BIT(46, "AL8E0")
VELA_ALARM_BIT(47, "AL8F0")
VELA_ALARM_BIT(48, "AL861")
VELA_ALARM_BIT(49, "ALb10")
VELA_ALARM_BIT(50, "ALb11")
VELA_ALARM_BIT(51, "ALb20")
VELA_ALARM_BIT(52, "ALb33")
VELA_ALARM_BIT(53, "ALC10")
VELA_ALARM_BIT(54, "ALC20")
VELA_ALARM_BIT(55, "ALC21")
VELA_ALARM_BIT(56, "ALC22")
VELA_ALARM_BIT(57, "ALC50")
VELA_ALARM_BIT(58, "ALC51")
VELA_ALARM_BIT(59, "ALC52")
VELA_ALARM_BIT(60, "ALC53")
VELA_ALARM_BIT(61, "ALd00")
VELA_ALARM_BIT(62, "ALd01")
VELA_ALARM_BIT(63, "ALd02")
VELA_ALARM_BIT(64, "ALd10")
VELA_ALARM_BIT(65, "ALd30")
VELA_ALARM_BIT(66, "ALEb1")
VELA_ALARM_BIT(67, "ALEb2")
VELA_ALARM_BIT(68, "ALF10")
VELA_ALARM_BIT(69, "ALF50")
VELA_ALARM_BIT(70, "ALFA0")
VELA_ALARM_BIT(71, "ALFB0")
VELA_ALARM_BIT(72, "ALFB1")
VELA_ALARM_BIT(73, "ALFC0")
VELA_ALARM_BIT(74, "ALFC1")
VELA_ALARM_BIT(75, "AL891")
VELA_ALARM_BIT(76, "ALFB2")
/* clang-format on */
