ardour { ["type"] = "dsp", name = "Tarnwhelm test signal", category = "Utility", license = "MIT", author = "Tarnwhelm tests",
         description = [[Plays the host tests' signal from the transport position while the transport rolls, silence otherwise]] }

-- The signal as a function of the sample position, so this generator and the file the session
-- script writes for the command-line renderer hold the same numbers.
function test_signal (n, channel)
	local t = n / 48000
	local phase = channel == 1 and 0 or 0.7
	return 0.3 * math.sin (2 * math.pi * 110 * t + phase) + 0.2 * math.sin (2 * math.pi * 1234.5 * t)
	     + 0.1 * math.sin (2 * math.pi * 5500 * t + phase)
end

function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end

function dsp_run (ins, outs, n_samples)
	local start = Session:transport_sample ()
	local rolling = Session:transport_rolling ()
	for c = 1, #outs do
		local samples = {}
		for s = 1, n_samples do
			samples[s] = rolling and test_signal (start + s - 1, c) or 0
		end
		outs[c]:set_table (samples, n_samples)
	end
end
