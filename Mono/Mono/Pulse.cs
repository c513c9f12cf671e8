using System;

namespace BK
{
    // The sample game's behaviour: counts its frames and reports a heartbeat every second.
    public class Pulse : BraskBehaviour
    {
        public int framesPerBeat = 60;
        public float beatScale = 1.0f;
        int frames;
        int beats;

        void Start()
        {
            Console.WriteLine("Pulse started on entity " + entity);
        }

        void Update()
        {
            if (++frames < framesPerBeat)
                return;
            frames = 0;
            ++beats;
            Console.WriteLine("Pulse " + beats + " (scale " + beatScale * beats + ")");
        }
    }
}
