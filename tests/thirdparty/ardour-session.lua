-- Drives Ardour's headless session tool: ardour7-lua ardour-session.lua <mode> <session folder> <export folder> <track>
-- Each run exports one track, <track>, with the others muted: Ardour 7.3's export corrupts its
-- heap now and then (a session of two empty tracks as well), mostly in a run that has exported
-- before, so a run exports once and the calling script retries one that crashed before it finished.
-- "create" makes a session with the VST3 on track "vst3" and the LV2 on track "lv2", each fed by the
-- same test signal, prints the LV2's values as inserted, sets parameters from the host, writes the
-- input as input.wav, saves and exports <track> as "<track>-created". "reload" opens the saved
-- session in a fresh process, prints the values it finds and exports <track> as "<track>-reloaded".
-- "create" also prints what Ardour's own descriptors make of some LV2 properties and the category
-- it lists the LV2 under.
-- "bypass-create" makes a second session whose tracks play one region of the test signal from disk
-- (Ardour compensates latency only for what it plays from disk): "host-off" and "switch-off"
-- through the VST3, "reference" without it; and saves it. The calling script then puts 4x
-- oversampling into the VST3's stored states. "bypass-reload" opens it, switches the plug-in off
-- on "host-off" with Ardour's own on/off control (which drives the VST3's host bypass) and on
-- "switch-off" with the plug-in's Bypass parameter, prints the latency Ardour sees and exports
-- <track> alone: Ardour delays the reference by the latency the plug-in reports, so the exports
-- are identical when the bypassed tracks keep it.
-- Lines starting "value", "describe", "category", "latency", "export" and "done" are what the
-- calling script reads: Ardour 7.3 may still crash while tearing down.
local mode, session_folder, export_folder, exported_track = arg[1], arg[2], arg[3], arg[4]
io.stdout:setvbuf ("line")
local rate, seconds = 48000, 3
local lv2_uri = "https://kelvadi.com/plugins/tarnwhelm"

-- The generator the tracks play (installed in the test's own Ardour configuration) also defines
-- test_signal for the input file; its header call means nothing here.
ardour = function () end
dofile (os.getenv ("XDG_CONFIG_HOME") .. "/ardour7/scripts/tarnwhelm_test_signal.lua")

-- Settings set from the host; the VST3 takes normalised values, the LV2 its own units. Feedback on
-- every band and a tone setting take the audio through the steady band loops with the split and
-- the output stage running beside them.
local settings = {
	{ id = "band1_drive", lv2 = 0.6, vst3 = 0.6 },
	{ id = "band1_type", lv2 = 3, vst3 = 0.6 },      -- Fuzz, index 3 of 0..5
	{ id = "outputGain", lv2 = -6, vst3 = 0.375 },   -- -6 dB on -24..24 dB
	{ id = "mix", lv2 = 0.75, vst3 = 0.75 },
	{ id = "band0_feedback", lv2 = 0.25, vst3 = 0.25 },
	{ id = "band1_feedback", lv2 = 0.25, vst3 = 0.25 },
	{ id = "band2_feedback", lv2 = 0.25, vst3 = 0.25 },
	{ id = "band3_feedback", lv2 = 0.25, vst3 = 0.25 },
	{ id = "tilt", lv2 = 0.5, vst3 = 0.75 },         -- on -1..1
}
local vst3_names = { band1_drive = "Band 2 Drive", band1_type = "Band 2 Type", outputGain = "Output Gain", mix = "Mix",
                     band0_feedback = "Band 1 Feedback", band1_feedback = "Band 2 Feedback", band2_feedback = "Band 3 Feedback",
                     band3_feedback = "Band 4 Feedback", tilt = "Tilt" }
local start_values = { "crossover1", "crossover2", "crossover3", "mix", "body", "air" }
-- Switches, a band type, values with units and one without.
local described = { "bypass", "band0_solo", "band3_mute", "band1_type", "crossover1", "crossover3", "outputGain",
                    "band2_output", "mix" }

function control_named (proc, name)
	local automatable = proc:to_automatable ()
	for parameter in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (parameter, false)
		if control:name () == name then return control end
	end
	error ("no control " .. name)
end

function lv2_control (proc, id) return control_named (proc, "property-" .. lv2_uri .. ":" .. id) end

function plugin_on (route)
	return route:nth_plugin (1)
end

-- The test signal's channels (1 for left, 2 for right) as a 32-bit float WAV file.
function write_input_wav (path, channels)
	local frames = rate * seconds
	local file = assert (io.open (path, "wb"))
	local data_bytes = frames * #channels * 4
	file:write ("RIFF", string.pack ("<I4", 36 + data_bytes), "WAVE", "fmt ",
	            string.pack ("<I4I2I2I4I4I2I2", 16, 3, #channels, rate, rate * 4 * #channels, 4 * #channels, 32),
	            "data", string.pack ("<I4", data_bytes))
	for n = 0, frames - 1 do
		for _, channel in ipairs (channels) do file:write (string.pack ("<f", test_signal (n, channel))) end
	end
	file:close ()
end

function add_track (name, plugin_type, plugin_id)
	Session:new_audio_track (2, 2, nil, 1, name, -1, ARDOUR.TrackMode.Normal, true)
	-- The list's front() refers into the list, which the collector may take: look the track up instead.
	local route = Session:route_by_name (name)
	route:add_processor_by_index (ARDOUR.LuaAPI.new_luaproc (Session, "Tarnwhelm test signal"), 0, nil, true)
	local plugin = ARDOUR.LuaAPI.new_plugin (Session, plugin_id, plugin_type, "")
	assert (not plugin:isnil (), "cannot load " .. plugin_id)
	route:add_processor_by_index (plugin, 1, nil, true)
	return route
end

function print_values (vst3_route, lv2_route, label)
	for _, setting in ipairs (settings) do
		print ("value", label, "vst3", setting.id, control_named (plugin_on (vst3_route), vst3_names[setting.id]):get_value ())
		print ("value", label, "lv2", setting.id, lv2_control (plugin_on (lv2_route), setting.id):get_value ())
	end
end

-- Ardour's descriptor of each control, as its generic controls use it: a switch when toggled,
-- whole steps when integer_step, and the unit in the print format it builds from units:unit.
-- These lines are tab-separated: a format and a category hold spaces.
function print_fields (...)
	print (table.concat ({ ... }, "\t"))
end

function print_descriptors (route)
	for _, id in ipairs (described) do
		local desc = lv2_control (plugin_on (route), id):desc ()
		for _, field in ipairs ({ "toggled", "integer_step", "lower", "upper", "print_fmt" }) do
			print_fields ("describe", id, field, tostring (desc[field]))
		end
	end
	print_fields ("category", "lv2", plugin_on (route):to_insert ():plugin (0):get_info ().category)
end

-- Exports the session's output as <name> with only the track called <track> sounding.
function export_track (track, name)
	for route in Session:get_routes ():iter () do
		if not route:to_track ():isnil () then
			route:mute_control ():set_value (route:name () == track and 0 or 1, PBD.GroupControlDisposition.NoGroup)
		end
	end
	local export = Session:simple_export ()
	export:set_name (name)
	export:set_folder (export_folder)
	export:set_range (0, rate * seconds)
	-- Our preset: Ardour's own 32-bit float WAV format, files named after the timespan only.
	assert (export:set_preset ("3c2a1b9e-7f44-4e1a-9d55-2f7c0e6b8a11"), "no float export preset")
	assert (export:check_outputs (), "nothing to export")
	print ("export", name, export:run_export ())
end

-- The plug-in's own Bypass is its parameter 3; Ardour also lists the VST3's host bypass as "Bypass".
local effect_bypass_parameter = 3

assert (AudioEngine:set_backend ("None (Dummy)", "", ""))

if mode == "bypass-create" then
	assert (create_session (session_folder, "bypass", rate))
	Session:new_audio_track (2, 2, nil, 1, "source", -1, ARDOUR.TrackMode.Normal, true)
	local source = Session:route_by_name ("source")
	local generator = ARDOUR.LuaAPI.new_luaproc (Session, "Tarnwhelm test signal")
	source:add_processor_by_index (generator, 0, nil, true)
	-- The generator plays only while the transport rolls, so the bounce gives a region of the
	-- right length and layout whose two mono files then get the test signal.
	local region = source:to_track ():bounce_range (0, rate * seconds, ARDOUR.InterThreadInfo (), generator, true, "input", false)
	assert (not region:isnil (), "cannot bounce the test signal")
	for channel = 1, 2 do
		write_input_wav (region:source (channel - 1):to_filesource ():path (), { channel })
	end
	for _, name in ipairs ({ "host-off", "switch-off", "reference" }) do
		Session:new_audio_track (2, 2, nil, 1, name, -1, ARDOUR.TrackMode.Normal, true)
		local route = Session:route_by_name (name)
		route:to_track ():playlist ():add_region (ARDOUR.RegionFactory.clone_region (region, false, false), Temporal.timepos_t (0), 1, false)
		if name ~= "reference" then
			route:add_processor_by_index (ARDOUR.LuaAPI.new_plugin (Session, "Tarnwhelm", ARDOUR.PluginType.VST3, ""), 0, nil, true)
		end
	end
	Session:save_state ("", false, false, false, false, false)
elseif mode == "bypass-reload" then
	assert (load_session (session_folder, "bypass"))
	local host_off = Session:route_by_name ("host-off")
	local switch_off = Session:route_by_name ("switch-off")
	host_off:nth_plugin (0):to_insert ():enable (false)
	assert (ARDOUR.LuaAPI.set_processor_param (switch_off:nth_plugin (0), effect_bypass_parameter, 1), "no Bypass parameter")
	for _, route in ipairs ({ host_off, switch_off }) do
		print ("latency", route:name (), route:nth_plugin (0):signal_latency ())
	end
	export_track (exported_track, exported_track)
elseif mode == "create" then
	assert (create_session (session_folder, "hosts", rate))
	local vst3_route = add_track ("vst3", ARDOUR.PluginType.VST3, "Tarnwhelm")
	local lv2_route = add_track ("lv2", ARDOUR.PluginType.LV2, lv2_uri)
	-- Ardour 7.3 gives a property control the plug-in's lv2:default as its normal value; its
	-- get_value() is only what the host itself last set (0 before that), so normal() is what it shows.
	for _, id in ipairs (start_values) do
		print ("value", "start", "lv2", id, lv2_control (plugin_on (lv2_route), id):normal ())
	end
	print_descriptors (lv2_route)
	for _, setting in ipairs (settings) do
		control_named (plugin_on (vst3_route), vst3_names[setting.id]):set_value (setting.vst3, PBD.GroupControlDisposition.NoGroup)
		lv2_control (plugin_on (lv2_route), setting.id):set_value (setting.lv2, PBD.GroupControlDisposition.NoGroup)
	end
	write_input_wav (export_folder .. "/input.wav", { 1, 2 })
	print_values (vst3_route, lv2_route, "set")
	Session:save_state ("", false, false, false, false, false)
	export_track (exported_track, exported_track .. "-created")
else
	assert (load_session (session_folder, "hosts"))
	local vst3_route = Session:route_by_name ("vst3")
	local lv2_route = Session:route_by_name ("lv2")
	print_values (vst3_route, lv2_route, "reloaded")
	export_track (exported_track, exported_track .. "-reloaded")
end
print ("done", mode)
io.stdout:flush ()
close_session ()
