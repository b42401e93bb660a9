-- Run by ardour7-lua (tests/e2e/ardour-host.sh) on Ardour's "None (Dummy)"
-- audio backend, which needs no sound card and no JACK server.
--
--   session.lua build DIR NAME FORMAT PLUGIN TEMPI [PARAM=VALUE...]
--       Opens the (new, empty) session DIR/NAME, sets its tempo map to TEMPI
--       ("BPM" or "BPM:BEATS,BPM:BEATS,...": each tempo for so many beats), adds
--       a MIDI track "Groove" with the plug-in (FORMAT LV2 or VST3, PLUGIN
--       its URI or name) feeding the master bus, sets each PARAM (known by
--       its name: an LV2 control port's, a VST3 parameter's) through the
--       host and saves.
--   session.lua inspect DIR NAME [save]
--       Opens the session, lets the engine run for a moment and prints what
--       the host sees: the tempo at each region's ends, every MIDI region
--       with its position, length and number of notes, and every
--       plug-in parameter ("param NAME VALUE"). With "save", saves it again,
--       so that the plug-in writes its state anew.
--
-- Headless Ardour cannot create MIDI regions; ardour_session.py writes them
-- into the session file between the two.

local mode, dir, name = arg[1], arg[2], arg[3]

local loaded = false

local function fail(message)
	print("FAILED: " .. message)
	-- The session is closed as at a normal end, so that the plug-in is
	-- released before the process ends.
	if loaded then
		close_session()
	end
	os.exit(1)
end

AudioEngine:set_backend("None (Dummy)", "", "")
if not load_session(dir, name) then
	fail("Ardour cannot open the session " .. dir)
end
loaded = true

local function plugin_controls()
	local route = Session:route_by_name("Groove")
	if route:isnil() then
		fail("the session has no track Groove")
	end
	local processor = route:nth_plugin(0)
	if processor:isnil() then
		fail("the track Groove has no plug-in")
	end
	local automatable = processor:to_insert():to_automatable()
	local controls = {}
	for parameter in automatable:all_automatable_params():iter() do
		local control = automatable:automation_control(parameter, false)
		if not control:isnil() then
			table.insert(controls, control)
		end
	end
	return controls
end

if mode == "build" then
	local format, plugin, tempi = arg[4], arg[5], arg[6]

	local map = Temporal.TempoMap.fetch_writable()
	local beat = 0
	for bpm, beats in (tempi .. ","):gmatch("(%d+):?(%d*),") do
		bpm = tonumber(bpm)
		map:set_tempo(Temporal.Tempo(bpm, bpm, 4), Temporal.timepos_t.from_ticks(Temporal.ticks_per_beat * beat))
		beat = beat + (tonumber(beats) or 0)
	end
	Temporal.TempoMap.update(map)

	local info = ARDOUR.LuaAPI.new_plugin_info(plugin, ARDOUR.PluginType[format])
	if info:isnil() then
		fail("Ardour does not find the " .. format .. " plug-in " .. plugin)
	end
	local tracks = Session:new_midi_track(
		ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1), ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2),
		false, info, nil, nil, 1, "Groove", ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, true, false)
	if tracks:size() ~= 1 then
		fail("Ardour did not create the MIDI track")
	end
	-- Outputs are connected by a thread of the GUI's; here, by hand.
	local output = tracks:front():output()
	for c = 0, 1 do
		if output:audio(c):connect(string.format("Master/audio_in %d", c + 1)) ~= 0 then
			fail("cannot connect the track to the master bus")
		end
	end

	local wanted, known = {}, {}
	for i = 7, #arg do
		local key, value = arg[i]:match("^([^=]+)=(.+)$")
		wanted[key] = tonumber(value)
	end
	for _, control in ipairs(plugin_controls()) do
		local key = control:name()
		table.insert(known, key)
		if wanted[key] then
			control:set_value(wanted[key], PBD.GroupControlDisposition.NoGroup)
			print(string.format("set %s %.6f", key, control:get_value()))
			wanted[key] = nil
		end
	end
	for key, _ in pairs(wanted) do
		fail("the plug-in has no parameter " .. key .. " (it has " .. table.concat(known, ", ") .. ")")
	end
	-- An LV2 host passes a new value to the plug-in in its next process
	-- cycle; saved before that, the state would still hold the old one.
	ARDOUR.LuaAPI.usleep(1000000)
	Session:save_state("", false, false, false, false, false)

elseif mode == "inspect" then
	-- Long enough for many process cycles: a plug-in may tell the host its
	-- values from its first ones.
	ARDOUR.LuaAPI.usleep(1000000)

	local map = Temporal.TempoMap.read()
	for track in Session:get_tracks():iter() do
		for region in track:to_track():playlist():region_list():iter() do
			for _, at in ipairs({0, region:length():samples() - 1}) do
				print(string.format("tempo at %d: %.3f", at, map:quarters_per_minute_at(Temporal.timepos_t(at))))
			end
			local midi = region:to_midiregion()
			if not midi:isnil() then
				local notes = 0
				for _ in ARDOUR.LuaAPI.note_list(midi:model()):iter() do
					notes = notes + 1
				end
				print(string.format("region %s %d %d notes %d", region:name(),
					region:position():samples(), region:length():samples(), notes))
			end
		end
	end
	for _, control in ipairs(plugin_controls()) do
		print(string.format("param %s %.6f", control:name(), control:get_value()))
	end
	if arg[4] == "save" then
		Session:save_state("", false, false, false, false, false)
	end
else
	fail("unknown mode " .. tostring(mode))
end

close_session()
